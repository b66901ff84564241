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
        <source>Lumaro couldn&apos;t read %1.</source>
        <translation>Lumaro n’a pas pu lire %1.</translation>
    </message>
    <message>
        <source>Lumaro couldn&apos;t save %1 on this computer. Check that there is free space and try again.</source>
        <translation>Lumaro n’a pas pu enregistrer %1 sur cet ordinateur. Vérifiez qu’il reste de la place et réessayez.</translation>
    </message>
    <message>
        <source>That sign-in link was for another window. Click Sign in again.</source>
        <translation>Ce lien de connexion était destiné à une autre fenêtre. Cliquez de nouveau sur Se connecter.</translation>
    </message>
    <message>
        <source>Runs on this computer: your file doesn&apos;t leave it.</source>
        <translation>S’exécute sur cet ordinateur : votre fichier ne le quitte pas.</translation>
    </message>
    <message>
        <source>Hide this message</source>
        <translation>Masquer ce message</translation>
    </message>
    <message>
        <source>These files are too large to hand to the editor (more than 80 MB in all). Add them from the page instead.</source>
        <translation>Ces fichiers sont trop volumineux pour être transmis à l’éditeur (plus de 80 Mo au total). Ajoutez-les plutôt depuis la page.</translation>
    </message>
    <message>
        <source>The file couldn&apos;t be saved.</source>
        <translation>Le fichier n’a pas pu être enregistré.</translation>
    </message>
    <message>
        <source>“%1” couldn't be read.</source>
        <translation>« %1 » n’a pas pu être lu.</translation>
    </message>
    <message>
        <source>“%1” couldn't be saved.</source>
        <translation>« %1 » n’a pas pu être enregistré.</translation>
    </message>
    <message>
        <source>The service sent a result address that Lumaro can't use.</source>
        <translation>Le service a envoyé une adresse de résultat que Lumaro ne peut pas utiliser.</translation>
    </message>
    <message>
        <source>The transfer stopped because you signed out of its account.</source>
        <translation>Le transfert s’est arrêté, car vous vous êtes déconnecté de son compte.</translation>
    </message>
    <message>
        <source>The result couldn't be downloaded (%1).</source>
        <translation>Le résultat n’a pas pu être téléchargé (%1).</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Annulé.</translation>
    </message>
    <message>
        <source>Sign in to run it on our server instead.</source>
        <translation>Connectez-vous pour le lancer plutôt sur notre serveur.</translation>
    </message>
    <message>
        <source>This file is already as small as it gets.</source>
        <translation>Ce fichier est déjà aussi léger que possible.</translation>
    </message>
    <message>
        <source>This file is password-protected. Remove the password first, or enter it in the options.</source>
        <translation>Ce fichier est protégé par un mot de passe. Retirez d’abord le mot de passe, ou saisissez-le dans les options.</translation>
    </message>
    <message>
        <source>This PDF is locked. Unlock it first with the Unlock PDF tool (with its password, if it asks for one), then use the unlocked copy.</source>
        <translation>Ce PDF est verrouillé. Déverrouillez-le d’abord avec l’outil Déverrouiller un PDF (avec son mot de passe, s’il en demande un), puis utilisez la copie déverrouillée.</translation>
    </message>
    <message>
        <source>That password didn't open the file.</source>
        <translation>Ce mot de passe n’a pas ouvert le fichier.</translation>
    </message>
    <message>
        <source>This file looks damaged and couldn't be read.</source>
        <translation>Ce fichier semble endommagé et n’a pas pu être lu.</translation>
    </message>
    <message>
        <source>This took too long. Try a smaller file, or fewer files at once.</source>
        <translation>Cela a pris trop de temps. Essayez avec un fichier plus petit, ou moins de fichiers à la fois.</translation>
    </message>
    <message>
        <source>This file is too big for your plan.</source>
        <translation>Ce fichier est trop volumineux pour votre formule.</translation>
    </message>
    <message>
        <source>Part of this tool runs on our server. Sign in to use it.</source>
        <translation>Une partie de cet outil fonctionne sur notre serveur. Connectez-vous pour l’utiliser.</translation>
    </message>
    <message>
        <source>Something went wrong. Try again.</source>
        <translation>Un problème est survenu. Réessayez.</translation>
    </message>
    <message>
        <source>It didn't work (%1). Try again, or contact support.</source>
        <translation>Cela n’a pas fonctionné (%1). Réessayez, ou contactez l’assistance.</translation>
    </message>
    <message>
        <source>The service's answer couldn't be read.</source>
        <translation>La réponse du service n’a pas pu être lue.</translation>
    </message>
    <message>
        <source>This file could not be opened as a video.</source>
        <translation>Ce fichier n’a pas pu être ouvert comme une vidéo.</translation>
    </message>
    <message>
        <source>The temporary folder for the results could not be made.</source>
        <translation>Le dossier temporaire des résultats n’a pas pu être créé.</translation>
    </message>
    <message>
        <source>Already small</source>
        <translation>Déjà léger</translation>
    </message>
    <message>
        <source>1 file · %1 → ≈ %2</source>
        <translation>1 fichier · %1 → ≈ %2</translation>
    </message>
    <message>
        <source>%1 files · %2 → ≈ %3</source>
        <translation>%1 fichiers · %2 → ≈ %3</translation>
    </message>
    <message>
        <source>1 file · %1, already small</source>
        <translation>1 fichier · %1, déjà léger</translation>
    </message>
    <message>
        <source>%1 files · %2, already small</source>
        <translation>%1 fichiers · %2, déjà légers</translation>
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
    <message>
        <source>The results couldn't be written to disk.</source>
        <translation>Les résultats n’ont pas pu être enregistrés sur le disque.</translation>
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
        <source>My files</source>
        <translation>Mes fichiers</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Compte</translation>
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
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Aller</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Back to the Originals</source>
        <translation>Revenir aux originaux</translation>
    </message>
    <message>
        <source>Clear Files on Deck</source>
        <translation>Retirer les fichiers en cours</translation>
    </message>
    <message>
        <source>Lumaro Help</source>
        <translation>Aide de Lumaro</translation>
    </message>
    <message>
        <source>Contact Support</source>
        <translation>Contacter l’assistance</translation>
    </message>
    <message>
        <source>Popular</source>
        <translation>Populaires</translation>
    </message>
    <message>
        <source>Choose Files…</source>
        <translation>Choisir des fichiers…</translation>
    </message>
    <message>
        <source>Open Lumaro</source>
        <translation>Ouvrir Lumaro</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Show Lumaro in the tray</source>
        <translation>Afficher Lumaro dans la zone de notification</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Add a file from a link?</source>
        <translation>Ajouter un fichier depuis un lien ?</translation>
    </message>
    <message>
        <source>Add %1 files from a link?</source>
        <translation>Ajouter %1 fichiers depuis un lien ?</translation>
    </message>
    <message>
        <source>To %1</source>
        <translation>En %1</translation>
    </message>
    <message>
        <source>This archive is empty: there is nothing in it to unpack.</source>
        <translation>Cette archive est vide : elle ne contient rien à extraire.</translation>
    </message>
    <message>
        <source>This archive holds password-protected files, which can't be unpacked here.</source>
        <translation>Cette archive contient des fichiers protégés par mot de passe, qui ne peuvent pas être extraits ici.</translation>
    </message>
    <message>
        <source>This archive uses a kind of compression that can't be unpacked here.</source>
        <translation>Cette archive utilise un type de compression qui ne peut pas être extrait ici.</translation>
    </message>
    <message>
        <source>This archive would unpack to more than 16 GB, too much to unpack here.</source>
        <translation>Cette archive occuperait plus de 16 Go une fois extraite, trop pour l’extraire ici.</translation>
    </message>
    <message>
        <source>The results couldn't be saved. Make room on the disk, then try again.</source>
        <translation>Les résultats n’ont pas pu être enregistrés. Libérez de la place sur le disque, puis réessayez.</translation>
    </message>
    <message>
        <source>This password is too long for a PDF. Use a shorter one.</source>
        <translation>Ce mot de passe est trop long pour un PDF. Choisissez-en un plus court.</translation>
    </message>
    <message>
        <source>This image is animated. Only still images can be converted here.</source>
        <translation>Cette image est animée. Seules les images fixes peuvent être converties ici.</translation>
    </message>
    <message>
        <source>This kind of image can't be read here.</source>
        <translation>Ce type d’image ne peut pas être lu ici.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Some characters of this text can't be drawn. Remove them, then try again.</source>
        <translation>Certains caractères de ce texte ne peuvent pas être dessinés. Retirez-les, puis réessayez.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Lancer</translation>
    </message>
    <message>
        <source>Sign in to run tools</source>
        <translation>Connectez-vous pour utiliser les outils</translation>
    </message>
    <message>
        <source>A free Lumaro account is all you need. You sign in on %1 in your browser, with email, Google or Apple, and come straight back here.</source>
        <translation>Un compte Lumaro gratuit suffit. Vous vous connectez sur %1 dans votre navigateur, avec votre e-mail, Google ou Apple, et revenez directement ici.</translation>
    </message>
    <message>
        <source>Sign In…</source>
        <translation>Se connecter…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>%1 %2 files</source>
        <translation>%1 %2 fichiers</translation>
    </message>
    <message>
        <source>%1 1 file</source>
        <translation>%1 1 fichier</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 fichiers</translation>
    </message>
    <message>
        <source>%1 files. Saved next to the originals.</source>
        <translation>%1 fichiers. Enregistrés à côté des originaux.</translation>
    </message>
    <message>
        <source>%1 files. Saved to Downloads.</source>
        <translation>%1 fichiers. Enregistrés dans Téléchargements.</translation>
    </message>
    <message>
        <source>%1 is over your plan&apos;s %2 MB.</source>
        <translation>%1 dépasse les %2 Mo de votre formule.</translation>
    </message>
    <message>
        <source>%1 pages · %2</source>
        <translation>%1 pages · %2</translation>
    </message>
    <message>
        <source>%1 saved next to the originals. %2 already as small as it gets, left as is.</source>
        <translation>%1 enregistrés à côté des originaux. %2 déjà aussi légers que possible, laissés tels quels.</translation>
    </message>
    <message>
        <source>%1 saved to Downloads. %2 already as small as it gets, left as is.</source>
        <translation>%1 enregistrés dans Téléchargements. %2 déjà aussi légers que possible, laissés tels quels.</translation>
    </message>
    <message>
        <source>%1 · %2. Saved next to the originals.</source>
        <translation>%1 · %2. Enregistré à côté des originaux.</translation>
    </message>
    <message>
        <source>%1 · %2. Saved to Downloads.</source>
        <translation>%1 · %2. Enregistré dans Téléchargements.</translation>
    </message>
    <message numerus="yes">
        <source>%1 → %2 (estimated ≈ %3). Saved next to the originals.</source>
        <translation>
            <numerusform>%1 → %2 (estimé ≈ %3). Enregistré à côté des originaux.</numerusform>
            <numerusform>%1 → %2 (estimé ≈ %3). Enregistrés à côté des originaux.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 → %2 (estimated ≈ %3). Saved to Downloads.</source>
        <translation>
            <numerusform>%1 → %2 (estimé ≈ %3). Enregistré dans Téléchargements.</numerusform>
            <numerusform>%1 → %2 (estimé ≈ %3). Enregistrés dans Téléchargements.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 → %2. Saved next to the originals.</source>
        <translation>
            <numerusform>%1 → %2. Enregistré à côté des originaux.</numerusform>
            <numerusform>%1 → %2. Enregistrés à côté des originaux.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 → %2. Saved to Downloads.</source>
        <translation>
            <numerusform>%1 → %2. Enregistré dans Téléchargements.</numerusform>
            <numerusform>%1 → %2. Enregistrés dans Téléchargements.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1% lighter</source>
        <translation>%1 % plus léger</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1 à %2</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 fichier</translation>
    </message>
    <message>
        <source>1 page · %1</source>
        <translation>1 page · %1</translation>
    </message>
    <message>
        <source>Add a password before sending</source>
        <translation>Ajoutez un mot de passe avant l’envoi</translation>
    </message>
    <message>
        <source>Add at least %1 files.</source>
        <translation>Ajoutez au moins %1 fichiers.</translation>
    </message>
    <message>
        <source>Add more PDFs, or drop them here</source>
        <translation>Ajoutez d’autres PDF, ou déposez-les ici</translation>
    </message>
    <message>
        <source>Add more files, or drop them here</source>
        <translation>Ajoutez d’autres fichiers, ou déposez-les ici</translation>
    </message>
    <message>
        <source>Add your signature, or ask others to sign</source>
        <translation>Ajoutez votre signature, ou faites signer d’autres personnes</translation>
    </message>
    <message>
        <source>All of them in one file</source>
        <translation>Tous réunis en un seul fichier</translation>
    </message>
    <message>
        <source>Already as small as it gets</source>
        <translation>Déjà aussi léger que possible</translation>
    </message>
    <message>
        <source>Any file</source>
        <translation>Tout fichier</translation>
    </message>
    <message>
        <source>Choose a file, or drop it here</source>
        <translation>Choisissez un fichier, ou déposez-le ici</translation>
    </message>
    <message>
        <source>Choose files, or drop them here</source>
        <translation>Choisissez des fichiers, ou déposez-les ici</translation>
    </message>
    <message>
        <source>Compressing wouldn&apos;t make them smaller, so your files were left as they are.</source>
        <translation>Les compresser ne les allégerait pas : vos fichiers restent tels quels.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Drag to change the order</source>
        <translation>Faites glisser pour changer l’ordre</translation>
    </message>
    <message>
        <source>Each file is done on its own</source>
        <translation>Chaque fichier est traité séparément</translation>
    </message>
    <message>
        <source>Lighter for email</source>
        <translation>Plus léger pour l’e-mail</translation>
    </message>
    <message>
        <source>Next, maybe</source>
        <translation>Ensuite, peut-être</translation>
    </message>
    <message>
        <source>Number the merged pages</source>
        <translation>Numérotez les pages fusionnées</translation>
    </message>
    <message>
        <source>Often done after</source>
        <translation>Souvent fait ensuite</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>« %1 »</translation>
    </message>
    <message>
        <source>No single tool takes all of these. Here is what fits each one; a tool works on the files it accepts.</source>
        <translation>Aucun outil ne prend tous ces fichiers. Voici ce qui convient à chacun ; un outil travaille sur les fichiers qu’il accepte.</translation>
    </message>
    <message>
        <source>Different kinds of files: what takes them all first, then what fits each one.</source>
        <translation>Des fichiers de types différents : d’abord ce qui les prend tous, puis ce qui convient à chacun.</translation>
    </message>
    <message>
        <source>For all of them</source>
        <translation>Pour tous</translation>
    </message>
    <message>
        <source>Also common for these files</source>
        <translation>Aussi courants pour ces fichiers</translation>
    </message>
    <message>
        <source>Convert to</source>
        <translation>Convertir en</translation>
    </message>
    <message>
        <source>Recently used</source>
        <translation>Utilisés récemment</translation>
    </message>
    <message>
        <source>Quillo's picks</source>
        <translation>La sélection de Quillo</translation>
    </message>
    <message>
        <source>Not even the Quillo has that one</source>
        <translation>Même Quillo n’a pas cet outil</translation>
    </message>
    <message>
        <source>Try another word, or one of these:</source>
        <translation>Essayez un autre mot, ou l’un de ceux-ci :</translation>
    </message>
    <message>
        <source>Can't Reach Lumaro</source>
        <translation>Impossible de joindre Lumaro</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Update required</source>
        <translation>Mise à jour requise</translation>
    </message>
    <message>
        <source>This version of Lumaro can&apos;t run tools anymore. Updating takes a minute and keeps your settings.</source>
        <translation>Cette version de Lumaro ne peut plus utiliser les outils. La mise à jour prend une minute et conserve vos réglages.</translation>
    </message>
    <message>
        <source>Download from the website</source>
        <translation>Télécharger depuis le site web</translation>
    </message>
    <message>
        <source>Lumaro %1 is available.</source>
        <translation>Lumaro %1 est disponible.</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message>
        <source>Lumaro %1 is up to date</source>
        <translation>Lumaro %1 est à jour</translation>
    </message>
    <message>
        <source>Account on %1</source>
        <translation>Compte sur %1</translation>
    </message>
    <message>
        <source>now</source>
        <translation>maintenant</translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation>hier</translation>
    </message>
    <message>
        <source>last week</source>
        <translation>la semaine dernière</translation>
    </message>
    <message>
        <source>last month</source>
        <translation>le mois dernier</translation>
    </message>
    <message>
        <source>last year</source>
        <translation>l’année dernière</translation>
    </message>
    <message>
        <source>Last used %1</source>
        <translation>Dernière utilisation %1</translation>
    </message>
    <message>
        <source>Nothing stored yet · %1 available</source>
        <translation>Rien d’enregistré pour l’instant · %1 d’espace disponible</translation>
    </message>
    <message>
        <source>%1 of %2 used</source>
        <translation>%1 utilisés sur %2</translation>
    </message>
    <message>
        <source>Upload…</source>
        <translation>Envoyer…</translation>
    </message>
    <message>
        <source>Choose files to keep on %1, or drop them here</source>
        <translation>Choisissez des fichiers à conserver sur %1, ou déposez-les ici</translation>
    </message>
    <message>
        <source>Enclosing folder</source>
        <translation>Dossier parent</translation>
    </message>
    <message>
        <source>Your files on %1</source>
        <translation>Vos fichiers sur %1</translation>
    </message>
    <message>
        <source>Sign in to see the files you keep on %1, and to upload or download them from here.</source>
        <translation>Connectez-vous pour voir les fichiers que vous conservez sur %1, et pour les envoyer ou les télécharger depuis ici.</translation>
    </message>
    <message>
        <source>Can&apos;t Load My Files</source>
        <translation>Impossible de charger Mes fichiers</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Masquer</translation>
    </message>
    <message>
        <source>No files yet</source>
        <translation>Aucun fichier pour l’instant</translation>
    </message>
    <message>
        <source>Drop files here to keep them on %1.</source>
        <translation>Déposez des fichiers ici pour les conserver sur %1.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>Ajouté</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Put the results on deck and see what you can do with them next</source>
        <translation>Mettre les résultats sur la pile et voir ce que vous pouvez en faire ensuite</translation>
    </message>
    <message>
        <source>Choose the settings yourself on the tool&apos;s page</source>
        <translation>Choisir vous-même les réglages sur la page de l’outil</translation>
    </message>
    <message>
        <source>Runs on our server: sign in first. A free account is enough.</source>
        <translation>S’exécute sur notre serveur : connectez-vous d’abord. Un compte gratuit suffit.</translation>
    </message>
    <message>
        <source>Open it to choose files.</source>
        <translation>Ouvrez-le pour choisir des fichiers.</translation>
    </message>
    <message>
        <source>%1: %2 (estimate).</source>
        <translation>%1 : %2 (estimation).</translation>
    </message>
    <message>
        <source>Runs on our server. Results land next to your files.</source>
        <translation>S’exécute sur notre serveur. Les résultats arrivent à côté de vos fichiers.</translation>
    </message>
    <message>
        <source>Only the text goes to the AI. Nothing is kept.</source>
        <translation>Seul le texte est envoyé à l’IA. Rien n’est conservé.</translation>
    </message>
    <message>
        <source>On our server, with the recommended settings. Click Options to change them.</source>
        <translation>Sur notre serveur, avec les réglages recommandés. Cliquez sur Options pour les modifier.</translation>
    </message>
    <message>
        <source>With the AI and the recommended settings. Click Options to change them.</source>
        <translation>Avec l’IA et les réglages recommandés. Cliquez sur Options pour les modifier.</translation>
    </message>
    <message>
        <source>Sending to our server, then working.</source>
        <translation>Envoi vers notre serveur, puis traitement.</translation>
    </message>
    <message>
        <source>%1 files, %2 → %3. Saved next to the originals.</source>
        <translation>%1 fichiers, %2 → %3. Enregistrés à côté des originaux.</translation>
    </message>
    <message>
        <source>%1 files, %2 → %3. Saved to Downloads.</source>
        <translation>%1 fichiers, %2 → %3. Enregistrés dans Téléchargements.</translation>
    </message>
    <message>
        <source>%1: done</source>
        <translation>%1 : terminé</translation>
    </message>
    <message>
        <source>%1 didn&apos;t work</source>
        <translation>%1 n’a pas fonctionné</translation>
    </message>
    <message>
        <source>· 1 file</source>
        <translation>· 1 fichier</translation>
    </message>
    <message>
        <source>· %1 files</source>
        <translation>· %1 fichiers</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Personnalisé…</translation>
    </message>
    <message>
        <source>Custom · %1</source>
        <translation>Personnalisé · %1</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Continue with the results</source>
        <translation>Continuer avec les résultats</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>Ouvrir…</translation>
    </message>
    <message>
        <source>Open Editor…</source>
        <translation>Ouvrir l’éditeur…</translation>
    </message>
    <message>
        <source>Open the AI Window</source>
        <translation>Ouvrir la fenêtre IA</translation>
    </message>
    <message>
        <source>Run again with other settings</source>
        <translation>Relancer avec d’autres réglages</translation>
    </message>
    <message>
        <source>Run again</source>
        <translation>Relancer</translation>
    </message>
    <message>
        <source>Sending to our server…</source>
        <translation>Envoi à notre serveur…</translation>
    </message>
    <message>
        <source>Uploading…</source>
        <translation>Envoi…</translation>
    </message>
    <message>
        <source>Working…</source>
        <translation>Traitement…</translation>
    </message>
    <message>
        <source>Estimated from %1 of %2 files. The real size depends on the content.</source>
        <translation>Estimé à partir de %1 fichiers sur %2. La taille réelle dépend du contenu.</translation>
    </message>
    <message>
        <source>Estimated. The real size depends on the content.</source>
        <translation>Estimé. La taille réelle dépend du contenu.</translation>
    </message>
    <message>
        <source>Loading the tools</source>
        <translation>Chargement des outils</translation>
    </message>
    <message>
        <source>Drop your files</source>
        <translation>Déposez vos fichiers</translation>
    </message>
    <message>
        <source>Click a tool</source>
        <translation>Cliquez sur un outil</translation>
    </message>
    <message>
        <source>The bar at the bottom says what it will do. Double-click a tool for its settings.</source>
        <translation>La barre du bas indique ce qu’il va faire. Double-cliquez sur un outil pour ses réglages.</translation>
    </message>
    <message>
        <source>Run it</source>
        <translation>Lancez-le</translation>
    </message>
    <message>
        <source>Press Run or ⌘↩. Results are saved next to your files.</source>
        <translation>Appuyez sur Lancer ou ⌘↩. Les résultats sont enregistrés à côté de vos fichiers.</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>Étape %1</translation>
    </message>
    <message>
        <source>Convert to %1</source>
        <translation>Convertir en %1</translation>
    </message>
    <message>
        <source>+%1 more</source>
        <translation>+%1 de plus</translation>
    </message>
    <message>
        <source>See all %1</source>
        <translation>Voir les %1</translation>
    </message>
    <message numerus="yes">
        <source>%n tools take this file. The usual ones are first: click one, then Run.</source>
        <translation>
            <numerusform>%n outil prend ce fichier. Les plus courants sont en premier : cliquez sur l’un d’eux, puis sur Lancer.</numerusform>
            <numerusform>%n outils prennent ce fichier. Les plus courants sont en premier : cliquez sur l’un d’eux, puis sur Lancer.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tools take both at once. The usual ones are first: click one, then Run.</source>
        <translation>
            <numerusform>%n outil prend les deux à la fois. Les plus courants sont en premier : cliquez sur l’un d’eux, puis sur Lancer.</numerusform>
            <numerusform>%n outils prennent les deux à la fois. Les plus courants sont en premier : cliquez sur l’un d’eux, puis sur Lancer.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tools take all %1 at once. The usual ones are first: click one, then Run.</source>
        <translation>
            <numerusform>%n outil prend les %1 à la fois. Les plus courants sont en premier : cliquez sur l’un d’eux, puis sur Lancer.</numerusform>
            <numerusform>%n outils prennent les %1 à la fois. Les plus courants sont en premier : cliquez sur l’un d’eux, puis sur Lancer.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tools</source>
        <translation>
            <numerusform>%n outil</numerusform>
            <numerusform>%n outils</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>See all %n tools that take these files</source>
        <translation>
            <numerusform>Voir le seul outil qui prend ces fichiers</numerusform>
            <numerusform>Voir les %n outils qui prennent ces fichiers</numerusform>
        </translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Download and Open</source>
        <translation>Télécharger et ouvrir</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Mettre à la corbeille</translation>
    </message>
    <message>
        <source>Account and plan</source>
        <translation>Compte et abonnement</translation>
    </message>
    <message>
        <source>Active now</source>
        <translation>Actif maintenant</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Mises à jour</translation>
    </message>
    <message>
        <source>Beta versions</source>
        <translation>Versions bêta</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Lumaro&apos;s services are in your file manager: right-click files, then Open in Lumaro, Compress with Lumaro or Convert to PDF with Lumaro (in Dolphin and Nemo, under Actions). The application menu of your desktop lists the same actions on Lumaro&apos;s entry.</source>
        <translation>Les services de Lumaro sont dans votre gestionnaire de fichiers : faites un clic droit sur des fichiers, puis Ouvrir dans Lumaro, Compresser avec Lumaro ou Convertir en PDF avec Lumaro (dans Dolphin et Nemo, sous Actions). Le menu des applications de votre bureau propose les mêmes actions sur l’entrée de Lumaro.</translation>
    </message>
    <message>
        <source>Not signed in.</source>
        <translation>Non connecté.</translation>
    </message>
    <message>
        <source>Signed in as</source>
        <translation>Connecté en tant que</translation>
    </message>
    <message>
        <source>Largest file</source>
        <translation>Taille maximale d’un fichier</translation>
    </message>
    <message>
        <source>Manage account</source>
        <translation>Gérer le compte</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Effacer l’historique</translation>
    </message>
    <message>
        <source>Nothing run yet</source>
        <translation>Rien de lancé pour l’instant</translation>
    </message>
    <message>
        <source>Each run shows up here with its results, also after you quit Lumaro.</source>
        <translation>Chaque traitement s’affiche ici avec ses résultats, même après avoir quitté Lumaro.</translation>
    </message>
    <message>
        <source>Tools you used lately</source>
        <translation>Outils utilisés récemment</translation>
    </message>
    <message>
        <source>Zero KB</source>
        <translation>Zéro Ko</translation>
    </message>
    <message>
        <source>%1 byte</source>
        <translation>%1 octet</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 octets</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 Ko</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 Go</translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation>%1 To</translation>
    </message>
    <message>
        <source>%1 PB</source>
        <translation>%1 Po</translation>
    </message>
    <message>
        <source>%1 EB</source>
        <translation>%1 Eo</translation>
    </message>
    <message>
        <source>%1 →</source>
        <translation>%1 →</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>Didn&apos;t work</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Uploading… %1 %</source>
        <translation>Envoi… %1 %</translation>
    </message>
    <message>
        <source>Already as small as it gets: left as it was.</source>
        <translation>Déjà aussi léger que possible : laissé tel quel.</translation>
    </message>
    <message>
        <source>No new file.</source>
        <translation>Aucun nouveau fichier.</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Earlier runs</source>
        <translation>Traitements précédents</translation>
    </message>
    <message>
        <source>See all %1 in Recent</source>
        <translation>Voir les %1 dans Récents</translation>
    </message>
    <message>
        <source>Nothing to add</source>
        <translation>Rien à ajouter</translation>
    </message>
    <message>
        <source>This tool makes a new file from the settings on the right.</source>
        <translation>Cet outil crée un nouveau fichier à partir des réglages à droite.</translation>
    </message>
    <message>
        <source>Visual editor</source>
        <translation>Éditeur visuel</translation>
    </message>
    <message>
        <source>Fill it in and preview it as you go. Saved files go to Downloads.</source>
        <translation>Remplissez-le et voyez le résultat au fur et à mesure. Les fichiers enregistrés vont dans Téléchargements.</translation>
    </message>
    <message>
        <source>This image is too large for the format you chose. Choose another format, or make the image smaller first.</source>
        <translation>Cette image est trop grande pour le format choisi. Choisissez un autre format, ou réduisez d’abord l’image.</translation>
    </message>
    <message>
        <source>This tool can't run on this computer.</source>
        <translation>Cet outil ne peut pas fonctionner sur cet ordinateur.</translation>
    </message>
    <message>
        <source>This file needed more memory than this computer could give. Try a smaller file, or fewer files at once.</source>
        <translation>Ce fichier demandait plus de mémoire que cet ordinateur ne pouvait en donner. Essayez un fichier plus petit, ou moins de fichiers à la fois.</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Voir le dossier</translation>
    </message>
    <message>
        <source>Computer</source>
        <translation>Ordinateur</translation>
    </message>
    <message>
        <source>Runs on this computer. Your files don&apos;t leave it.</source>
        <translation>S’exécute sur cet ordinateur. Vos fichiers ne le quittent pas.</translation>
    </message>
    <message>
        <source>On this computer, with the recommended settings. Click Options to change them.</source>
        <translation>Sur cet ordinateur, avec les réglages recommandés. Cliquez sur Options pour les modifier.</translation>
    </message>
    <message>
        <source>Working on this computer. Your files don&apos;t leave it.</source>
        <translation>Traitement sur cet ordinateur. Vos fichiers ne le quittent pas.</translation>
    </message>
    <message>
        <source>Working on this computer…</source>
        <translation>Traitement sur cet ordinateur…</translation>
    </message>
    <message>
        <source>On this window or the panel in the system tray. Or press ⌘O.</source>
        <translation>Sur cette fenêtre ou le panneau de la zone de notification. Ou appuyez sur ⌘O.</translation>
    </message>
    <message>
        <source>Computers signed in</source>
        <translation>Ordinateurs connectés</translation>
    </message>
    <message>
        <source>This computer</source>
        <translation>Cet ordinateur</translation>
    </message>
    <message>
        <source>· This computer</source>
        <translation>· Cet ordinateur</translation>
    </message>
    <message>
        <source>Show Lumaro in the system tray</source>
        <translation>Afficher Lumaro dans la zone de notification</translation>
    </message>
    <message>
        <source>File manager</source>
        <translation>Gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>File Manager Actions…</source>
        <translation>Actions du gestionnaire de fichiers…</translation>
    </message>
    <message>
        <source>Right-click files in the file manager, then Open With or Actions: Open in Lumaro, Compress with Lumaro, Convert to PDF with Lumaro.</source>
        <translation>Faites un clic droit sur des fichiers dans le gestionnaire de fichiers, puis Ouvrir avec ou Actions : Ouvrir dans Lumaro, Compresser avec Lumaro, Convertir en PDF avec Lumaro.</translation>
    </message>
    <message>
        <source>This computer couldn&apos;t do it: sending it to our server… %1 %</source>
        <translation>Cet ordinateur n’a pas pu le faire : envoi à notre serveur… %1 %</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 à %2</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes ago</source>
        <translation>
            <numerusform>il y a %n minute</numerusform>
            <numerusform>il y a %n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hours ago</source>
        <translation>
            <numerusform>il y a %n heure</numerusform>
            <numerusform>il y a %n heures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n days ago</source>
        <translation>
            <numerusform>il y a %n jour</numerusform>
            <numerusform>il y a %n jours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n weeks ago</source>
        <translation>
            <numerusform>il y a %n semaine</numerusform>
            <numerusform>il y a %n semaines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n months ago</source>
        <translation>
            <numerusform>il y a %n mois</numerusform>
            <numerusform>il y a %n mois</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n years ago</source>
        <translation>
            <numerusform>il y a %n an</numerusform>
            <numerusform>il y a %n ans</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uploading %n…</source>
        <translation>
            <numerusform>Envoi de %n fichier…</numerusform>
            <numerusform>Envoi de %n fichiers…</numerusform>
        </translation>
    </message>
    <message>
        <source>This PDF has no pages.</source>
        <translation>Ce PDF ne contient aucune page.</translation>
    </message>
    <message>
        <source>The pictures in this PDF are stored in a way that can't be compressed here.</source>
        <translation>Les images de ce PDF sont enregistrées d’une façon qui ne peut pas être compressée ici.</translation>
    </message>
    <message>
        <source>Some options aren't valid for this tool. Check them and try again.</source>
        <translation>Certaines options ne conviennent pas à cet outil. Vérifiez-les et réessayez.</translation>
    </message>
    <message>
        <source>“%1” has a value this tool can't use. Change it and try again.</source>
        <translation>La valeur de « %1 » ne peut pas être utilisée par cet outil. Modifiez-la et réessayez.</translation>
    </message>
    <message>
        <source>How it works</source>
        <translation>Comment ça marche</translation>
    </message>
    <message>
        <source>Opens a window with the files on the left. Your files stay on this computer: only their text goes to the AI, and nothing is kept. What you save goes to Downloads.</source>
        <translation>Ouvre une fenêtre avec les fichiers à gauche. Vos fichiers restent sur cet ordinateur : seul leur texte va à l’IA, et rien n’est gardé. Ce que vous enregistrez va dans Téléchargements.</translation>
    </message>
    <message>
        <source>Place, draw and pick pages with the mouse, as on %1. It opens with the files on the left. Saved files go to Downloads.</source>
        <translation>Placez, dessinez et choisissez des pages à la souris, comme sur %1. Il s’ouvre avec les fichiers à gauche. Les fichiers enregistrés vont dans Téléchargements.</translation>
    </message>
    <message>
        <source>Nothing to set. Pages are joined in the order on the left.</source>
        <translation>Rien à régler. Les pages sont assemblées dans l’ordre de la liste à gauche.</translation>
    </message>
    <message>
        <source>Nothing to set for %1. It uses the best settings for these files.</source>
        <translation>Rien à régler pour %1. L’outil prend les meilleurs réglages pour ces fichiers.</translation>
    </message>
    <message>
        <source>Runs on this computer: your files don&apos;t leave it. Results are saved next to them.</source>
        <translation>S’exécute sur cet ordinateur : vos fichiers ne le quittent pas. Les résultats sont enregistrés à côté d’eux.</translation>
    </message>
    <message>
        <source>Results are saved next to your files.</source>
        <translation>Les résultats sont enregistrés à côté de vos fichiers.</translation>
    </message>
    <message numerus="yes">
        <source>%1 %n files</source>
        <translation>
            <numerusform>%1 %n fichier</numerusform>
            <numerusform>%1 %n fichiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n fichier</numerusform>
            <numerusform>%n fichiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n saved next to the originals.</source>
        <translation>
            <numerusform>%n enregistré à côté des originaux.</numerusform>
            <numerusform>%n enregistrés à côté des originaux.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n saved to Downloads.</source>
        <translation>
            <numerusform>%n enregistré dans Téléchargements.</numerusform>
            <numerusform>%n enregistrés dans Téléchargements.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n already as small as it gets, left as is.</source>
        <translation>
            <numerusform>%n déjà aussi léger que possible, laissé tel quel.</numerusform>
            <numerusform>%n déjà aussi légers que possible, laissés tels quels.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files. Saved next to the originals.</source>
        <translation>
            <numerusform>%n fichier. Enregistré à côté des originaux.</numerusform>
            <numerusform>%n fichiers. Enregistrés à côté des originaux.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files. Saved to Downloads.</source>
        <translation>
            <numerusform>%n fichier. Enregistré dans Téléchargements.</numerusform>
            <numerusform>%n fichiers. Enregistrés dans Téléchargements.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files, %1 → %2. Saved next to the originals.</source>
        <translation>
            <numerusform>%n fichier, %1 → %2. Enregistré à côté des originaux.</numerusform>
            <numerusform>%n fichiers, %1 → %2. Enregistrés à côté des originaux.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files, %1 → %2. Saved to Downloads.</source>
        <translation>
            <numerusform>%n fichier, %1 → %2. Enregistré dans Téléchargements.</numerusform>
            <numerusform>%n fichiers, %1 → %2. Enregistrés dans Téléchargements.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>· %n files</source>
        <translation>
            <numerusform>· %n fichier</numerusform>
            <numerusform>· %n fichiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Estimated from %n of %1 files. The real size depends on the content.</source>
        <translation>
            <numerusform>Estimé à partir de %n fichier sur %1. La taille réelle dépend du contenu.</numerusform>
            <numerusform>Estimé à partir de %n fichiers sur %1. La taille réelle dépend du contenu.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Up to %n files at once.</source>
        <translation>
            <numerusform>Jusqu’à %n fichier à la fois.</numerusform>
            <numerusform>Jusqu’à %n fichiers à la fois.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1 %</translation>
    </message>
    <message numerus="yes">
        <source>Search %Ln tools</source>
        <translation>
            <numerusform>Chercher dans %Ln outil</numerusform>
            <numerusform>Chercher parmi %Ln outils</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Search %Ln tools for these files</source>
        <translation>
            <numerusform>Chercher dans %Ln outil adapté</numerusform>
            <numerusform>Chercher parmi %Ln outils adaptés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files didn&apos;t work</source>
        <translation>
            <numerusform>%n fichier n’a pas fonctionné</numerusform>
            <numerusform>%n fichiers n’ont pas fonctionné</numerusform>
        </translation>
    </message>
</context>
</TS>
