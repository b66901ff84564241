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
        <source>Open Download Page</source>
        <translation>Ouvrir la page de téléchargement</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>A new version of Lumaro is available</source>
        <translation>Une nouvelle version de Lumaro est disponible</translation>
    </message>
    <message>
        <source>Lumaro %1 is ready to download from the website. You have version %2.</source>
        <translation>Lumaro %1 est prêt à être téléchargé depuis le site. Vous avez la version %2.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Vous êtes à jour</translation>
    </message>
    <message>
        <source>Lumaro %1 is the newest version available.</source>
        <translation>Lumaro %1 est la version la plus récente.</translation>
    </message>
    <message>
        <source>Lumaro couldn&apos;t check for updates</source>
        <translation>Lumaro n’a pas pu rechercher les mises à jour</translation>
    </message>
    <message>
        <source>The update service can&apos;t be reached. Check your internet connection and try again.</source>
        <translation>Le service de mise à jour est injoignable. Vérifiez votre connexion Internet et réessayez.</translation>
    </message>
    <message>
        <source>The update information couldn&apos;t be read. Try again later.</source>
        <translation>Les informations de mise à jour n’ont pas pu être lues. Réessayez plus tard.</translation>
    </message>
    <message>
        <source>Open Files…</source>
        <translation>Ouvrir des fichiers…</translation>
    </message>
    <message>
        <source>Find a Tool…</source>
        <translation>Trouver un outil…</translation>
    </message>
    <message>
        <source>All Tools</source>
        <translation>Tous les outils</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Récents</translation>
    </message>
    <message>
        <source>My Files</source>
        <translation>Mes fichiers</translation>
    </message>
    <message>
        <source>About Lumaro</source>
        <translation>À propos de Lumaro</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Réglages…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Supported files</source>
        <translation>Fichiers pris en charge</translation>
    </message>
    <message>
        <source>Choose Files</source>
        <translation>Choisir des fichiers</translation>
    </message>
</context>
</TS>
