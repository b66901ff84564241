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
</context>
</TS>
