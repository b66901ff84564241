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
</context>
</TS>
