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
        <source>%1 · 1 page</source>
        <translation>%1 · 1 page</translation>
    </message>
    <message>
        <source>%1 · %2 pages</source>
        <translation>%1 · %2 pages</translation>
    </message>
    <message>
        <source>All tools</source>
        <translation>Tous les outils</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Récents</translation>
    </message>
    <message>
        <source>My files</source>
        <translation>Mes fichiers</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Compte</translation>
    </message>
    <message>
        <source>Search %1 tools</source>
        <translation>Rechercher parmi %1 outils</translation>
    </message>
    <message>
        <source>Search %1 tools for these files</source>
        <translation>Rechercher parmi %1 outils pour ces fichiers</translation>
    </message>
    <message>
        <source>Organize pages</source>
        <translation>Organiser les pages</translation>
    </message>
    <message>
        <source>Organize</source>
        <translation>Organiser</translation>
    </message>
    <message>
        <source>Order, split, trim</source>
        <translation>Ordonner, scinder, couper</translation>
    </message>
    <message>
        <source>Edit and fill</source>
        <translation>Modifier et remplir</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Write on them</source>
        <translation>Écrire dessus</translation>
    </message>
    <message>
        <source>Optimize and fix</source>
        <translation>Optimiser et réparer</translation>
    </message>
    <message>
        <source>Optimize</source>
        <translation>Optimiser</translation>
    </message>
    <message>
        <source>Lighter, cleaner</source>
        <translation>Plus légers, plus nets</translation>
    </message>
    <message>
        <source>Protect</source>
        <translation>Protéger</translation>
    </message>
    <message>
        <source>Lock, redact, check</source>
        <translation>Verrouiller, caviarder, vérifier</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Convertir</translation>
    </message>
    <message>
        <source>Into other formats</source>
        <translation>Vers d’autres formats</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Resize, retouch, create</source>
        <translation>Redimensionner, retoucher, créer</translation>
    </message>
    <message>
        <source>Video and audio</source>
        <translation>Vidéo et audio</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Médias</translation>
    </message>
    <message>
        <source>Cut, compress, convert</source>
        <translation>Couper, compresser, convertir</translation>
    </message>
    <message>
        <source>Documents and files</source>
        <translation>Documents et fichiers</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Word, sheets, archives</source>
        <translation>Word, tableurs, archives</translation>
    </message>
    <message>
        <source>Ask the AI</source>
        <translation>Demander à l’IA</translation>
    </message>
    <message>
        <source>AI</source>
        <translation>IA</translation>
    </message>
    <message>
        <source>It reads, you skim</source>
        <translation>Elle lit, vous survolez</translation>
    </message>
    <message>
        <source>On this computer</source>
        <translation>Sur cet ordinateur</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Serveur</translation>
    </message>
    <message>
        <source>Back to all tools (%1)</source>
        <translation>Retour à tous les outils (%1)</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Back to the originals</source>
        <translation>Revenir aux originaux</translation>
    </message>
    <message>
        <source>Drag to set the merge order</source>
        <translation>Faites glisser pour choisir l’ordre de fusion</translation>
    </message>
    <message>
        <source>Drop files here, or click to choose them (%1)</source>
        <translation>Déposez des fichiers ici, ou cliquez pour les choisir (%1)</translation>
    </message>
    <message>
        <source>Drop files here</source>
        <translation>Déposez des fichiers ici</translation>
    </message>
    <message>
        <source>or press</source>
        <translation>ou appuyez sur</translation>
    </message>
    <message>
        <source>to choose</source>
        <translation>pour choisir</translation>
    </message>
    <message>
        <source>Add more files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Afficher dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Waiting for Browser…</source>
        <translation>En attente du navigateur…</translation>
    </message>
    <message>
        <source>Help and support</source>
        <translation>Aide et assistance</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Réglages…</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Clear the search</source>
        <translation>Effacer la recherche</translation>
    </message>
    <message>
        <source>Account menu</source>
        <translation>Menu du compte</translation>
    </message>
    <message>
        <source>On deck · %1 · %2</source>
        <translation>En cours · %1 · %2</translation>
    </message>
    <message>
        <source>Lumaro is up to date</source>
        <translation>Lumaro est à jour</translation>
    </message>
    <message>
        <source>Lumaro %1 is available</source>
        <translation>Lumaro %1 est disponible</translation>
    </message>
    <message>
        <source>Opens %1 in your browser to sign in</source>
        <translation>Ouvre %1 dans votre navigateur pour vous connecter</translation>
    </message>
</context>
</TS>
