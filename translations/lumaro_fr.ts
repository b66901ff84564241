<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Lumaro</name>
    <message>
        <source>Your plan opens files up to %1 MB.</source>
        <translation>Votre formule ouvre les fichiers jusqu’à %1 Mo.</translation>
    </message>
    <message>
        <source>Sign in to run tools.</source>
        <translation>Connectez-vous pour utiliser les outils.</translation>
    </message>
    <message>
        <source>No connection to %1. Check your internet and try again.</source>
        <translation>Pas de connexion à %1. Vérifiez votre connexion Internet et réessayez.</translation>
    </message>
    <message>
        <source>This version of Lumaro is too old to run tools. Update it to keep going.</source>
        <translation>Cette version de Lumaro est trop ancienne pour utiliser les outils. Mettez-la à jour pour continuer.</translation>
    </message>
    <message>
        <source>Something went wrong on our side (%1). Try again in a minute.</source>
        <translation>Un problème est survenu de notre côté (%1). Réessayez dans une minute.</translation>
    </message>
    <message>
        <source>This tool doesn&apos;t take these files.</source>
        <translation>Cet outil ne prend pas ces fichiers.</translation>
    </message>
    <message>
        <source>The service sent an id that Lumaro can&apos;t use.</source>
        <translation>Le service a envoyé un identifiant que Lumaro ne peut pas utiliser.</translation>
    </message>
    <message>
        <source>Up to %1 files at once.</source>
        <translation>Jusqu’à %1 fichiers à la fois.</translation>
    </message>
    <message>
        <source>1 more can&apos;t join this file on your plan.</source>
        <translation>1 fichier de plus ne peut pas rejoindre celui-ci avec votre formule.</translation>
    </message>
    <message>
        <source>%1 more can&apos;t join this file on your plan.</source>
        <translation>%1 fichiers de plus ne peuvent pas rejoindre celui-ci avec votre formule.</translation>
    </message>
    <message>
        <source>1 more is waiting for the next run.</source>
        <translation>1 autre attend la prochaine exécution.</translation>
    </message>
    <message>
        <source>%1 more are waiting for the next run.</source>
        <translation>%1 autres attendent la prochaine exécution.</translation>
    </message>
    <message>
        <source>Run the last one</source>
        <translation>Lancer le dernier</translation>
    </message>
    <message>
        <source>Run the next %1</source>
        <translation>Lancer les %1 suivants</translation>
    </message>
    <message>
        <source>For %1</source>
        <translation>Pour %1</translation>
    </message>
    <message>
        <source>For the %1 %2 files</source>
        <translation>Pour les %1 fichiers %2</translation>
    </message>
    <message>
        <source>For these %1 files</source>
        <translation>Pour ces %1 fichiers</translation>
    </message>
    <message>
        <source>original size</source>
        <translation>taille d’origine</translation>
    </message>
    <message>
        <source>This tool can't run on this Mac.</source>
        <translation>Cet outil ne peut pas fonctionner sur ce Mac.</translation>
    </message>
    <message>
        <source>This file needed more memory than the Mac could give. Try a smaller file, or fewer files at once.</source>
        <translation>Ce fichier demandait plus de mémoire que le Mac ne pouvait en donner. Essayez un fichier plus petit, ou moins de fichiers à la fois.</translation>
    </message>
    <message>
        <source>The results couldn't be written to disk.</source>
        <translation>Les résultats n’ont pas pu être enregistrés sur le disque.</translation>
    </message>
</context>
</TS>
