<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Lumaro</name>
    <message numerus="yes">
        <source>%n tools take this file. The usual ones are first: click one, then Run.</source>
        <translation>
            <numerusform>%n tool takes this file. The usual ones are first: click one, then Run.</numerusform>
            <numerusform>%n tools take this file. The usual ones are first: click one, then Run.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tools take both at once. The usual ones are first: click one, then Run.</source>
        <translation>
            <numerusform>%n tool takes both at once. The usual ones are first: click one, then Run.</numerusform>
            <numerusform>%n tools take both at once. The usual ones are first: click one, then Run.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tools take all %1 at once. The usual ones are first: click one, then Run.</source>
        <translation>
            <numerusform>%n tool takes all %1 at once. The usual ones are first: click one, then Run.</numerusform>
            <numerusform>%n tools take all %1 at once. The usual ones are first: click one, then Run.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tools</source>
        <translation>
            <numerusform>%n tool</numerusform>
            <numerusform>%n tools</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>See all %n tools that take these files</source>
        <translation>
            <numerusform>See the %n tool that takes these files</numerusform>
            <numerusform>See all %n tools that take these files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minutes ago</source>
        <translation>
            <numerusform>%n minute ago</numerusform>
            <numerusform>%n minutes ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hours ago</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n days ago</source>
        <translation>
            <numerusform>%n day ago</numerusform>
            <numerusform>%n days ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n weeks ago</source>
        <translation>
            <numerusform>%n week ago</numerusform>
            <numerusform>%n weeks ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n months ago</source>
        <translation>
            <numerusform>%n month ago</numerusform>
            <numerusform>%n months ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n years ago</source>
        <translation>
            <numerusform>%n year ago</numerusform>
            <numerusform>%n years ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uploading %n…</source>
        <translation>
            <numerusform>Uploading %n…</numerusform>
            <numerusform>Uploading %n…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 %n files</source>
        <translation>
            <numerusform>%1 %n file</numerusform>
            <numerusform>%1 %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n saved next to the originals.</source>
        <translation>
            <numerusform>%n saved next to the originals.</numerusform>
            <numerusform>%n saved next to the originals.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n saved to Downloads.</source>
        <translation>
            <numerusform>%n saved to Downloads.</numerusform>
            <numerusform>%n saved to Downloads.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n already as small as it gets, left as is.</source>
        <translation>
            <numerusform>%n already as small as it gets, left as is.</numerusform>
            <numerusform>%n already as small as it gets, left as is.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files. Saved next to the originals.</source>
        <translation>
            <numerusform>%n file. Saved next to the originals.</numerusform>
            <numerusform>%n files. Saved next to the originals.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files. Saved to Downloads.</source>
        <translation>
            <numerusform>%n file. Saved to Downloads.</numerusform>
            <numerusform>%n files. Saved to Downloads.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files, %1 → %2. Saved next to the originals.</source>
        <translation>
            <numerusform>%n file, %1 → %2. Saved next to the originals.</numerusform>
            <numerusform>%n files, %1 → %2. Saved next to the originals.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files, %1 → %2. Saved to Downloads.</source>
        <translation>
            <numerusform>%n file, %1 → %2. Saved to Downloads.</numerusform>
            <numerusform>%n files, %1 → %2. Saved to Downloads.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>· %n files</source>
        <translation>
            <numerusform>· %n file</numerusform>
            <numerusform>· %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Up to %n files at once.</source>
        <translation>
            <numerusform>Up to %n file at once.</numerusform>
            <numerusform>Up to %n files at once.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Search %Ln tools</source>
        <translation>
            <numerusform>Search %Ln tool</numerusform>
            <numerusform>Search %Ln tools</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Search %Ln tools for these files</source>
        <translation>
            <numerusform>Search %Ln tool for these files</numerusform>
            <numerusform>Search %Ln tools for these files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files didn&apos;t work</source>
        <translation>
            <numerusform>%n file didn&apos;t work</numerusform>
            <numerusform>%n files didn&apos;t work</numerusform>
        </translation>
    </message>
</context>
</TS>
