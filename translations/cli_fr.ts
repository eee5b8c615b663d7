<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en_US">
<context>
    <name></name>
    <message id="CliNoSuchPreset">
        <source>there is no preset named &quot;%1&quot; (see --list-presets)</source>
        <translation>il n’existe aucun préréglage nommé «&#xa0;%1&#xa0;» (voir --list-presets)</translation>
    </message>
    <message id="CliPresetUnusableWidth">
        <source>the preset &quot;%1&quot; holds an unusable width</source>
        <translation>le préréglage «&#xa0;%1&#xa0;» contient une largeur inutilisable</translation>
    </message>
    <message id="CliPresetUnusableHeight">
        <source>the preset &quot;%1&quot; holds an unusable height</source>
        <translation>le préréglage «&#xa0;%1&#xa0;» contient une hauteur inutilisable</translation>
    </message>
    <message id="CliPresetUnusableResolution">
        <source>the preset &quot;%1&quot; holds an unusable resolution</source>
        <translation>le préréglage «&#xa0;%1&#xa0;» contient une résolution inutilisable</translation>
    </message>
    <message id="CliRenameRefused">
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message id="CliSizeNotASize">
        <source>--size &quot;%1&quot;: the size must be W or WxH, numbers above 0</source>
        <translation>--size «&#xa0;%1&#xa0;»&#xa0;: la taille doit être W ou WxH, avec des nombres supérieurs à 0</translation>
    </message>
    <message id="CliSizeBadField">
        <source>--size &quot;%1&quot;: &quot;%2&quot; is not folder=F, suffix=S or name=N</source>
        <translation>--size «&#xa0;%1&#xa0;»&#xa0;: «&#xa0;%2&#xa0;» n’est ni folder=F, ni suffix=S, ni name=N</translation>
    </message>
    <message id="CliSizeUnusableWidth">
        <source>--size &quot;%1&quot;: the width is not usable in this unit</source>
        <translation>--size «&#xa0;%1&#xa0;»&#xa0;: la largeur n’est pas utilisable dans cette unité</translation>
    </message>
    <message id="CliSizeUnusableHeight">
        <source>--size &quot;%1&quot;: the height is not usable in this unit</source>
        <translation>--size «&#xa0;%1&#xa0;»&#xa0;: la hauteur n’est pas utilisable dans cette unité</translation>
    </message>
    <message id="CliSizeUnusableResolution">
        <source>--size &quot;%1&quot;: the resolution is not usable in this unit</source>
        <translation>--size «&#xa0;%1&#xa0;»&#xa0;: la résolution n’est pas utilisable dans cette unité</translation>
    </message>
    <message id="CliHelpPreset">
        <source>start from the resize preset NAME saved in the window (the options below override its values); given more than once, each preset is one output, into a sub-folder NAME</source>
        <translation>partir du préréglage de taille NAME enregistré dans la fenêtre (les options ci-dessous remplacent ses valeurs)&#xa0;; donné plusieurs fois, chaque préréglage est une sortie, dans un sous-dossier NAME</translation>
    </message>
    <message id="CliHelpSize">
        <source>one output of each source (repeat for several sizes): W (W&#xa0;x&#xa0;W) or WxH, in the --unit and --scale mode, then any of :folder=F :suffix=S :name=N. With two or more outputs each goes to a sub-folder named after it (&quot;2048px&quot;) unless given a folder or suffix; two outputs in one place are refused</source>
        <translation>une sortie de chaque source (à répéter pour plusieurs tailles)&#xa0;: W (W&#xa0;x&#xa0;W) ou WxH, dans l’unité de --unit et le mode de --scale, puis, au choix, :folder=F :suffix=S :name=N. Avec deux sorties ou plus, chacune va dans un sous-dossier à son nom («&#xa0;2048px&#xa0;»), sauf si elle a un dossier ou un suffixe&#xa0;; deux sorties au même endroit sont refusées</translation>
    </message>
    <message id="CliHelpListPresets">
        <source>list the saved presets, in the window&apos;s menu order</source>
        <translation>lister les préréglages enregistrés, dans l’ordre du menu de la fenêtre</translation>
    </message>
    <message id="CliHelpScale">
        <source>fit-width, fit-height, fit (default), crop, stretch, cover, cover-crop</source>
        <translation>fit-width, fit-height, fit (par défaut), crop, stretch, cover, cover-crop</translation>
    </message>
    <message id="CliHelpWidth">
        <source>target width, in the unit (not used by fit-height)</source>
        <translation>largeur visée, dans l’unité (inutilisée par fit-height)</translation>
    </message>
    <message id="CliHelpHeight">
        <source>target height, in the unit (not used by fit-width)</source>
        <translation>hauteur visée, dans l’unité (inutilisée par fit-width)</translation>
    </message>
    <message id="CliHelpUnit">
        <source>percent, px (default), in, cm, mm, pt</source>
        <translation>percent, px (par défaut), in, cm, mm, pt</translation>
    </message>
    <message id="CliHelpNoResample">
        <source>keep the pixels; change only the resolution so that they span the requested size</source>
        <translation>garder les pixels&#xa0;; ne changer que la résolution pour qu’ils couvrent la taille demandée</translation>
    </message>
    <message id="CliHelpUpscale">
        <source>allow enlarging beyond the source size</source>
        <translation>permettre l’agrandissement au-delà de la taille de la source</translation>
    </message>
    <message id="CliHelpSharpen">
        <source>sharpen after resizing (not with stretch)</source>
        <translation>accentuer la netteté après le redimensionnement (pas avec stretch)</translation>
    </message>
    <message id="CliHelpDpi">
        <source>output resolution, 1 to 3000 (default: the source&apos;s)</source>
        <translation>résolution de sortie, de 1 à 3000 (par défaut&#xa0;: celle de la source)</translation>
    </message>
    <message id="CliHelpFormat">
        <source>keep (default: each source&apos;s own format, or JPEG for those not written), jpeg, png, webp, avif, jxl or tiff</source>
        <translation>keep (par défaut&#xa0;: le format propre à chaque source, ou JPEG pour ceux qui ne s’écrivent pas), jpeg, png, webp, avif, jxl ou tiff</translation>
    </message>
    <message id="CliHelpQuality">
        <source>quality of lossy formats, 0 to 100 (default 80)</source>
        <translation>qualité des formats avec perte, de 0 à 100 (80 par défaut)</translation>
    </message>
    <message id="CliHelpStrip">
        <source>drop EXIF, GPS, IPTC and XMP metadata (kept by default; the colour profile is always kept)</source>
        <translation>supprimer les métadonnées EXIF, GPS, IPTC et XMP (conservées par défaut&#xa0;; le profil colorimétrique est toujours conservé)</translation>
    </message>
    <message id="CliHelpStripGps">
        <source>keep the metadata but remove the location and personal data: GPS, serial numbers, camera maker notes, owner, artist and creator names, XMP and IPTC places; dates, exposure, camera and lens model and copyright stay (a file named &quot;gps&quot; right after --strip is written ./gps)</source>
        <translation>garder les métadonnées mais supprimer le lieu et les données personnelles&#xa0;: GPS, numéros de série, notes du fabricant de l’appareil, noms du propriétaire, de l’artiste et du créateur, lieux XMP et IPTC&#xa0;; les dates, l’exposition, les modèles d’appareil et d’objectif et le copyright restent (un fichier nommé «&#xa0;gps&#xa0;» juste après --strip s’écrit ./gps)</translation>
    </message>
    <message id="CliHelpMaxSize">
        <source>the largest file to write: the highest quality (up to --quality) whose output fits; 500k and 2M count in KiB and MiB (1024), 500kB and 1.5MB in kB and MB (1000), a plain number in bytes. A file that does not fit even at the lowest quality fails, as does one in a format without a quality setting (PNG, TIFF...) that comes out larger</source>
        <translation>le plus gros fichier à écrire&#xa0;: la meilleure qualité (jusqu’à --quality) dont la sortie tient&#xa0;; 500k et 2M comptent en Kio et Mio (1024), 500kB et 1.5MB en ko et Mo (1000), un nombre seul en octets. Un fichier qui ne tient pas même à la qualité la plus basse échoue, de même qu’un fichier plus lourd dans un format sans réglage de qualité (PNG, TIFF…)</translation>
    </message>
    <message id="CliHelpShrinkToFit">
        <source>with --max-size: reduce a file that does not fit at the lowest quality further, by steps, until it fits</source>
        <translation>avec --max-size&#xa0;: réduire encore, par paliers, un fichier qui ne tient pas à la qualité la plus basse, jusqu’à ce qu’il tienne</translation>
    </message>
    <message id="CliHelpSkipUnchanged">
        <source>copy a source as it is when it already is what would be written: same size, format and resolution, upright, and no metadata to remove</source>
        <translation>copier une source telle quelle quand elle est déjà ce qui serait écrit&#xa0;: même taille, même format et même résolution, droite, et sans métadonnées à supprimer</translation>
    </message>
    <message id="CliHelpNeverLarger">
        <source>when an output would be larger than its source of the same format, write the source itself instead: such an output is the source&apos;s file, unresized</source>
        <translation>quand une sortie serait plus lourde que sa source du même format, écrire la source elle-même&#xa0;: une telle sortie est le fichier de la source, non redimensionné</translation>
    </message>
    <message id="CliHelpOutput">
        <source>the folder to write into (created when missing)</source>
        <translation>le dossier où écrire (créé s’il manque)</translation>
    </message>
    <message id="CliHelpNoRecursive">
        <source>take only the images directly in each folder</source>
        <translation>ne prendre que les images situées directement dans chaque dossier</translation>
    </message>
    <message id="CliHelpNoMirror">
        <source>put everything into DIR instead of repeating each folder&apos;s sub-folders below it</source>
        <translation>tout mettre directement dans DIR au lieu d’y reproduire les sous-dossiers de chaque dossier</translation>
    </message>
    <message id="CliHelpOverwrite">
        <source>replace existing files of the same name (the replaced files go to the Trash)</source>
        <translation>remplacer les fichiers existants du même nom (les fichiers remplacés vont dans la Corbeille)</translation>
    </message>
    <message id="CliHelpName">
        <source>name every output TEXT (with a number)</source>
        <translation>nommer chaque sortie TEXT (avec un numéro)</translation>
    </message>
    <message id="CliHelpPrefix">
        <source>put TEXT before each source&apos;s name</source>
        <translation>mettre TEXT devant le nom de chaque source</translation>
    </message>
    <message id="CliHelpSuffix">
        <source>put TEXT after each source&apos;s name</source>
        <translation>mettre TEXT après le nom de chaque source</translation>
    </message>
    <message id="CliHelpNumber">
        <source>before, after or none: where the running number goes (default after when --name, --prefix or --suffix is given)</source>
        <translation>before, after ou none&#xa0;: où va le numéro d’ordre (after par défaut quand --name, --prefix ou --suffix est donné)</translation>
    </message>
    <message id="CliHelpZeros">
        <source>pad numbers with zeros to N + 1 digits (0 to 9)</source>
        <translation>compléter les numéros par des zéros jusqu’à N + 1 chiffres (de 0 à 9)</translation>
    </message>
    <message id="CliHelpStart">
        <source>first number (default 1)</source>
        <translation>premier numéro (1 par défaut)</translation>
    </message>
    <message id="CliHelpKeepDates">
        <source>give each output its source&apos;s modification time</source>
        <translation>donner à chaque sortie la date de modification de sa source</translation>
    </message>
    <message id="CliHelpJobs">
        <source>convert N files at once (default: one a core)</source>
        <translation>convertir N fichiers à la fois (par défaut&#xa0;: un par cœur)</translation>
    </message>
    <message id="CliHelpDryRun">
        <source>print where each file would go, and write nothing</source>
        <translation>afficher où irait chaque fichier, sans rien écrire</translation>
    </message>
    <message id="CliHelpJson">
        <source>print one JSON summary of what was written, failed and skipped (in English, for programs)</source>
        <translation>afficher un résumé JSON de ce qui a été écrit, a échoué et a été ignoré (en anglais, pour les programmes)</translation>
    </message>
    <message id="CliHelpUndo">
        <source>undo the last run (or the run of JOURNAL): remove the files it wrote that are unchanged since, and put back from the Trash the files they replaced</source>
        <translation>annuler le dernier traitement (ou celui de JOURNAL)&#xa0;: supprimer les fichiers qu’il a écrits et qui n’ont pas changé depuis, et remettre en place depuis la Corbeille les fichiers qu’ils ont remplacés</translation>
    </message>
    <message id="CliHelpHelp">
        <source>show this help</source>
        <translation>afficher cette aide</translation>
    </message>
    <message id="CliHelpVersion">
        <source>show the version</source>
        <translation>afficher la version</translation>
    </message>
    <message id="CliHelpUsage">
        <source>Usage:</source>
        <translation>Utilisation&#xa0;:</translation>
    </message>
    <message id="CliHelpIntro">
        <source>Resizes each image file, and the images in each folder PATH, into the folder DIR. Outputs keep their format and name unless the naming options say otherwise; an output written in another format gets that format&apos;s extension. A name that is taken gets a number (&quot;photo 1.jpg&quot;); nothing is replaced unless --overwrite.</source>
        <translation>Redimensionne chaque fichier image, et les images de chaque dossier PATH, dans le dossier DIR. Les sorties gardent leur format et leur nom, sauf si les options de nommage en décident autrement&#xa0;; une sortie écrite dans un autre format prend l’extension de ce format. Un nom déjà pris reçoit un numéro («&#xa0;photo 1.jpg&#xa0;»)&#xa0;; rien n’est remplacé sans --overwrite.</translation>
    </message>
    <message id="CliHelpSizeHeading">
        <source>Size:</source>
        <translation>Taille&#xa0;:</translation>
    </message>
    <message id="CliHelpOutputHeading">
        <source>Output:</source>
        <translation>Sortie&#xa0;:</translation>
    </message>
    <message id="CliHelpNamingHeading">
        <source>Folders and names:</source>
        <translation>Dossiers et noms&#xa0;:</translation>
    </message>
    <message id="CliHelpRunHeading">
        <source>Run:</source>
        <translation>Traitement&#xa0;:</translation>
    </message>
    <message id="CliHelpInterrupt">
        <source>Ctrl-C stops after the files in progress; a second Ctrl-C stops at once. No partial file is ever left behind.</source>
        <translation>Ctrl+C arrête le traitement après les fichiers en cours&#xa0;; un second Ctrl+C l’arrête immédiatement. Aucun fichier partiel n’est jamais laissé.</translation>
    </message>
    <message id="CliHelpExitStatus">
        <source>Exit status: 0 when every file was written, 1 when any failed (each failure is reported on stderr with its reason), 2 when the options are not usable. With --undo: 0 when everything was undone, 1 otherwise (each reason on stderr).</source>
        <translation>Code de retour&#xa0;: 0 quand chaque fichier a été écrit, 1 quand l’un d’eux a échoué (chaque échec est signalé sur stderr avec sa raison), 2 quand les options ne sont pas utilisables. Avec --undo&#xa0;: 0 quand tout a été annulé, 1 sinon (chaque raison sur stderr).</translation>
    </message>
    <message id="CliHelpExamples">
        <source>Examples:</source>
        <translation>Exemples&#xa0;:</translation>
    </message>
    <message id="CliNeedsValue">
        <source>%1 needs a value</source>
        <translation>%1 attend une valeur</translation>
    </message>
    <message id="CliTakesNoValue">
        <source>%1 takes no value</source>
        <translation>%1 n’accepte pas de valeur</translation>
    </message>
    <message id="CliUnknownScale">
        <source>unknown --scale &quot;%1&quot; (use fit-width, fit-height, fit, crop, stretch, cover or cover-crop)</source>
        <translation>--scale «&#xa0;%1&#xa0;» inconnu (utilisez fit-width, fit-height, fit, crop, stretch, cover ou cover-crop)</translation>
    </message>
    <message id="CliUnknownUnit">
        <source>unknown --unit &quot;%1&quot; (use percent, px, in, cm, mm or pt)</source>
        <translation>--unit «&#xa0;%1&#xa0;» inconnu (utilisez percent, px, in, cm, mm ou pt)</translation>
    </message>
    <message id="CliNeedsNumber">
        <source>%1 needs a number, not &quot;%2&quot;</source>
        <translation>%1 attend un nombre, pas «&#xa0;%2&#xa0;»</translation>
    </message>
    <message id="CliNeedsWholeNumber">
        <source>%1 must be a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation>%1 doit être un nombre entier de %2 à %3, pas «&#xa0;%4&#xa0;»</translation>
    </message>
    <message id="CliUnknownFormat">
        <source>unknown --format &quot;%1&quot; (use keep, jpeg, png, webp, avif, jxl or tiff)</source>
        <translation>--format «&#xa0;%1&#xa0;» inconnu (utilisez keep, jpeg, png, webp, avif, jxl ou tiff)</translation>
    </message>
    <message id="CliNeedsNumberInRange">
        <source>%1 must be a number from %2 to %3, not &quot;%4&quot;</source>
        <translation>%1 doit être un nombre de %2 à %3, pas «&#xa0;%4&#xa0;»</translation>
    </message>
    <message id="CliStripValue">
        <source>--strip takes gps or all, not &quot;%1&quot;</source>
        <translation>--strip accepte gps ou all, pas «&#xa0;%1&#xa0;»</translation>
    </message>
    <message id="CliMaxSizeValue">
        <source>--max-size must be a file size such as 500k, 2M, 1.5MB or 200000, not &quot;%1&quot;</source>
        <translation>--max-size doit être une taille de fichier comme 500k, 2M, 1.5MB ou 200000, pas «&#xa0;%1&#xa0;»</translation>
    </message>
    <message id="CliUnknownNumber">
        <source>unknown --number &quot;%1&quot; (use before, after or none)</source>
        <translation>--number «&#xa0;%1&#xa0;» inconnu (utilisez before, after ou none)</translation>
    </message>
    <message id="CliUnknownOption">
        <source>unknown option %1</source>
        <translation>option inconnue %1</translation>
    </message>
    <message id="CliUndoOneJournal">
        <source>--undo takes one journal at most</source>
        <translation>--undo accepte au plus un journal</translation>
    </message>
    <message id="CliShrinkNeedsMaxSize">
        <source>--shrink-to-fit needs --max-size</source>
        <translation>--shrink-to-fit nécessite --max-size</translation>
    </message>
    <message id="CliNameWithPrefix">
        <source>--name cannot go with --prefix or --suffix</source>
        <translation>--name ne peut pas aller avec --prefix ou --suffix</translation>
    </message>
    <message id="CliWidthNotAboveZero">
        <source>the width must be above 0</source>
        <translation>la largeur doit être supérieure à 0</translation>
    </message>
    <message id="CliWidthMissing">
        <source>--width is missing</source>
        <translation>--width manque</translation>
    </message>
    <message id="CliHeightNotAboveZero">
        <source>the height must be above 0</source>
        <translation>la hauteur doit être supérieure à 0</translation>
    </message>
    <message id="CliHeightMissing">
        <source>--height is missing</source>
        <translation>--height manque</translation>
    </message>
    <message id="CliOutputMissing">
        <source>-o DIR is missing: name the folder to write into</source>
        <translation>-o DIR manque&#xa0;: indiquez le dossier où écrire</translation>
    </message>
    <message id="CliNoFiles">
        <source>no files to convert</source>
        <translation>aucun fichier à convertir</translation>
    </message>
    <message id="CliFailureLine">
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message id="CliFailureLineOfSize">
        <source>%1 [%2]: %3</source>
        <translation>%1 [%2]&#xa0;: %3</translation>
    </message>
    <message id="CliNoRunToUndo">
        <source>kestrane-resize: there is no run to undo (no journal in %1)</source>
        <translation>kestrane-resize&#xa0;: il n’y a aucun traitement à annuler (aucun journal dans %1)</translation>
    </message>
    <message id="CliUndoing">
        <source>Undoing %1</source>
        <translation>Annulation de %1</translation>
    </message>
    <message id="CliProgramMessage">
        <source>kestrane-resize: %1</source>
        <translation>kestrane-resize&#xa0;: %1</translation>
    </message>
    <message id="CliTryHelp">
        <source>Try &apos;kestrane-resize --help&apos;.</source>
        <translation>Essayez «&#xa0;kestrane-resize --help&#xa0;».</translation>
    </message>
    <message id="CliStopping">
        <source>kestrane-resize: stopping after the files in progress (Ctrl-C again to stop at once)</source>
        <translation>kestrane-resize&#xa0;: arrêt après les fichiers en cours (Ctrl+C à nouveau pour arrêter immédiatement)</translation>
    </message>
    <message id="CliSizesClash">
        <source>kestrane-resize: %1; give the sizes other folders or suffixes</source>
        <translation>kestrane-resize&#xa0;: %1&#xa0;; donnez aux tailles d’autres dossiers ou suffixes</translation>
    </message>
    <message id="CliPlanSameOutput">
        <source>(same output as %1)</source>
        <translation>(même sortie que %1)</translation>
    </message>
    <message id="CliPlanReplacesSource">
        <source>(replaces its source)</source>
        <translation>(remplace sa source)</translation>
    </message>
    <message id="CliCopiedUnchanged">
        <source>%1: copied from its source, which already was what was asked for</source>
        <translation>%1&#xa0;: copié depuis sa source, qui était déjà ce qui était demandé</translation>
    </message>
    <message id="CliCopiedSmaller">
        <source>%1: copied from its source, unresized: the resized output was larger</source>
        <translation>%1&#xa0;: copié depuis sa source, non redimensionné&#xa0;: la sortie redimensionnée était plus lourde</translation>
    </message>
    <message id="CliWarning">
        <source>kestrane-resize: warning: %1</source>
        <translation>kestrane-resize&#xa0;: avertissement&#xa0;: %1</translation>
    </message>
    <message id="CliCancelled">
        <source>kestrane-resize: cancelled; %1 written</source>
        <translation>kestrane-resize&#xa0;: annulé&#xa0;; fichiers écrits&#xa0;: %1</translation>
    </message>
    <message id="CliReasonDamaged">
        <source>the file is damaged or truncated</source>
        <translation>le fichier est endommagé ou tronqué</translation>
    </message>
    <message id="CliReasonUnsupported">
        <source>this kind of file is not supported</source>
        <translation>ce type de fichier n’est pas pris en charge</translation>
    </message>
    <message id="CliReasonTooLarge">
        <source>the image is too large</source>
        <translation>l’image est trop grande</translation>
    </message>
    <message id="CliReasonConversionFailed">
        <source>the conversion failed</source>
        <translation>la conversion a échoué</translation>
    </message>
    <message id="CliReasonNoFile">
        <source>the file does not exist</source>
        <translation>le fichier n’existe pas</translation>
    </message>
    <message id="CliReasonNotAFile">
        <source>not a file</source>
        <translation>ce n’est pas un fichier</translation>
    </message>
    <message id="CliReasonNotAnImage">
        <source>not an image file</source>
        <translation>ce n’est pas un fichier image</translation>
    </message>
    <message id="CliReasonNotAnImageOrFormat">
        <source>not an image file, or a format that cannot be read</source>
        <translation>ce n’est pas un fichier image, ou c’est un format illisible</translation>
    </message>
    <message id="CliReasonNoDestinationFolder">
        <source>could not be written: the destination folder does not exist</source>
        <translation>n’a pas pu être écrit&#xa0;: le dossier de destination n’existe pas</translation>
    </message>
    <message id="CliReasonFolderInTheWay">
        <source>could not be written: a folder is in the way</source>
        <translation>n’a pas pu être écrit&#xa0;: un dossier est dans le chemin</translation>
    </message>
    <message id="CliReasonReplacedStaysInTrash">
        <source>could not be written: the file it would replace cannot be moved to the Trash (%1); the file it would have replaced stays in the Trash, as it could not be put back (%2)</source>
        <translation>n’a pas pu être écrit&#xa0;: le fichier qu’il remplacerait ne peut pas être mis à la Corbeille (%1)&#xa0;; le fichier qui aurait été remplacé reste dans la Corbeille, car il n’a pas pu être remis en place (%2)</translation>
    </message>
    <message id="CliReasonReplacedNotTrashed">
        <source>could not be written: the file it would replace cannot be moved to the Trash (%1)</source>
        <translation>n’a pas pu être écrit&#xa0;: le fichier qu’il remplacerait ne peut pas être mis à la Corbeille (%1)</translation>
    </message>
    <message id="CliReasonNotWrittenBecause">
        <source>could not be written: %1</source>
        <translation>n’a pas pu être écrit&#xa0;: %1</translation>
    </message>
    <message id="CliReasonNotWritten">
        <source>could not be written</source>
        <translation>n’a pas pu être écrit</translation>
    </message>
    <message id="CliReasonNotReadBecause">
        <source>could not be read: %1</source>
        <translation>n’a pas pu être lu&#xa0;: %1</translation>
    </message>
    <message id="CliReasonSourceNotReread">
        <source>the source could not be read again to be copied</source>
        <translation>la source n’a pas pu être relue pour être copiée</translation>
    </message>
    <message id="CliReasonOutputNotReadBack">
        <source>cannot read the output back: %1</source>
        <translation>impossible de relire la sortie&#xa0;: %1</translation>
    </message>
    <message id="CliReasonCannotCreateIn">
        <source>cannot create a file in %1: %2</source>
        <translation>impossible de créer un fichier dans %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonCannotCreate">
        <source>cannot create %1: %2</source>
        <translation>impossible de créer %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonTemporaryNotRegular">
        <source>cannot write the output: its temporary file is not a regular file</source>
        <translation>impossible d’écrire la sortie&#xa0;: son fichier temporaire n’est pas un fichier ordinaire</translation>
    </message>
    <message id="CliReasonCannotWriteOutput">
        <source>cannot write the output: %1</source>
        <translation>impossible d’écrire la sortie&#xa0;: %1</translation>
    </message>
    <message id="CliReasonNoDestinationFolderAt">
        <source>the destination folder does not exist: %1</source>
        <translation>le dossier de destination n’existe pas&#xa0;: %1</translation>
    </message>
    <message id="CliReasonFolderInTheWayAt">
        <source>a folder is in the way: %1</source>
        <translation>un dossier est dans le chemin&#xa0;: %1</translation>
    </message>
    <message id="CliReasonNameTaken">
        <source>the name %1 was taken meanwhile</source>
        <translation>le nom %1 a été pris entre-temps</translation>
    </message>
    <message id="CliReasonNoFreeName">
        <source>no free name for %1</source>
        <translation>aucun nom libre pour %1</translation>
    </message>
    <message id="CliReasonNameSlash">
        <source>the new name holds a &quot;/&quot;, which no file name can hold</source>
        <translation>le nouveau nom contient un «&#xa0;/&#xa0;», qu’aucun nom de fichier ne peut contenir</translation>
    </message>
    <message id="CliReasonPrefixSlash">
        <source>the prefix holds a &quot;/&quot;, which no file name can hold</source>
        <translation>le préfixe contient un «&#xa0;/&#xa0;», qu’aucun nom de fichier ne peut contenir</translation>
    </message>
    <message id="CliReasonSuffixSlash">
        <source>the suffix holds a &quot;/&quot;, which no file name can hold</source>
        <translation>le suffixe contient un «&#xa0;/&#xa0;», qu’aucun nom de fichier ne peut contenir</translation>
    </message>
    <message id="CliReasonNameControl">
        <source>the new name holds a control character (such as a line break or a tab), which no file name should hold</source>
        <translation>le nouveau nom contient un caractère de contrôle (comme un saut de ligne ou une tabulation), qu’aucun nom de fichier ne devrait contenir</translation>
    </message>
    <message id="CliReasonPrefixControl">
        <source>the prefix holds a control character (such as a line break or a tab), which no file name should hold</source>
        <translation>le préfixe contient un caractère de contrôle (comme un saut de ligne ou une tabulation), qu’aucun nom de fichier ne devrait contenir</translation>
    </message>
    <message id="CliReasonSuffixControl">
        <source>the suffix holds a control character (such as a line break or a tab), which no file name should hold</source>
        <translation>le suffixe contient un caractère de contrôle (comme un saut de ligne ou une tabulation), qu’aucun nom de fichier ne devrait contenir</translation>
    </message>
    <message id="CliReasonNameEmpty">
        <source>the new name is empty and no number is added, so the outputs would have no name</source>
        <translation>le nouveau nom est vide et aucun numéro n’est ajouté&#xa0;: les fichiers produits n’auraient pas de nom</translation>
    </message>
    <message id="CliReasonNameHidden">
        <source>the new name &quot;%1&quot; starts with a dot, so the outputs would be hidden files; choose one that does not, or put the number before it</source>
        <translation>le nouveau nom «&#xa0;%1&#xa0;» commence par un point&#xa0;: les fichiers produits seraient masqués&#xa0;; choisissez-en un autre, ou placez le numéro avant</translation>
    </message>
    <message id="CliReasonPrefixHidden">
        <source>the prefix &quot;%1&quot; starts with a dot, so the outputs would be hidden files; choose one that does not, or put the number before it</source>
        <translation>le préfixe «&#xa0;%1&#xa0;» commence par un point&#xa0;: les fichiers produits seraient masqués&#xa0;; choisissez-en un autre, ou placez le numéro avant</translation>
    </message>
    <message id="CliReasonDestinationNotAFolder">
        <source>the destination is not a folder: %1</source>
        <translation>la destination n’est pas un dossier&#xa0;: %1</translation>
    </message>
    <message id="CliReasonCannotUseDestination">
        <source>cannot use the destination folder %1: %2</source>
        <translation>impossible d’utiliser le dossier de destination %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonDecoderCrashed">
        <source>the decoder crashed (signal %1)</source>
        <translation>le décodeur a planté (signal %1)</translation>
    </message>
    <message id="CliReasonDecoderStopped">
        <source>the decoder stopped unexpectedly</source>
        <translation>le décodeur s’est arrêté de façon inattendue</translation>
    </message>
    <message id="CliReasonConversionTooLong">
        <source>the conversion took too long (over %1)</source>
        <translation>la conversion a pris trop de temps (plus de %1)</translation>
    </message>
    <message id="CliReasonReadingTooLong">
        <source>reading the file took too long (over %1)</source>
        <translation>la lecture du fichier a pris trop de temps (plus de %1)</translation>
    </message>
    <message id="CliReasonTooLong">
        <source>took too long (over %1)</source>
        <translation>a pris trop de temps (plus de %1)</translation>
    </message>
    <message id="CliReasonOverMemory">
        <source>needs more memory than allowed (over %1 for one file; KESTRANE_WORKER_MEMORY sets the limit)</source>
        <translation>demande plus de mémoire que permis (plus de %1 pour un fichier&#xa0;; KESTRANE_WORKER_MEMORY fixe la limite)</translation>
    </message>
    <message id="CliReasonStoppedInProgress">
        <source>stopped before it was finished</source>
        <translation>arrêté avant d’être terminé</translation>
    </message>
    <message id="CliReasonStoppedBeforeBegun">
        <source>stopped before it was begun</source>
        <translation>arrêté avant d’avoir commencé</translation>
    </message>
    <message id="CliReasonWorkerNotStarted">
        <source>cannot start a worker: %1</source>
        <translation>impossible de démarrer un processus de travail&#xa0;: %1</translation>
    </message>
    <message id="CliReasonWorkerProgramNotStarted">
        <source>cannot start the worker %1: %2</source>
        <translation>impossible de démarrer le processus de travail %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonWorkerMalformed">
        <source>the worker gave a malformed answer</source>
        <translation>le processus de travail a donné une réponse mal formée</translation>
    </message>
    <message id="CliReasonLibraryNotStarted">
        <source>the image library cannot start</source>
        <translation>la bibliothèque d’images ne peut pas démarrer</translation>
    </message>
    <message id="CliReasonNoSource">
        <source>no source file</source>
        <translation>aucun fichier source</translation>
    </message>
    <message id="CliReasonNoDestination">
        <source>no destination file</source>
        <translation>aucun fichier de destination</translation>
    </message>
    <message id="CliReasonNoDrawableImage">
        <source>the source has no drawable image</source>
        <translation>la source ne contient aucune image affichable</translation>
    </message>
    <message id="CliReasonSizeZero">
        <source>the requested size is zero</source>
        <translation>la taille demandée est nulle</translation>
    </message>
    <message id="CliReasonSizeTooSmall">
        <source>the requested size is too small: the output would be less than one pixel wide or high</source>
        <translation>la taille demandée est trop petite&#xa0;: la sortie ferait moins d’un pixel de large ou de haut</translation>
    </message>
    <message id="CliReasonOutputTooLarge">
        <source>the output would be too large</source>
        <translation>la sortie serait trop grande</translation>
    </message>
    <message id="CliReasonImageNoPixels">
        <source>the image has no pixels</source>
        <translation>l’image n’a aucun pixel</translation>
    </message>
    <message id="CliReasonTooManyPixels">
        <source>the image is too large (%1 × %2 pixels; the limit is %3 megapixels)</source>
        <translation>l’image est trop grande (%1 × %2 pixels&#xa0;; la limite est de %3 mégapixels)</translation>
    </message>
    <message id="CliReasonTooLargeToDecodeSides">
        <source>the image is too large to decode (%1 × %2 pixels; ImageMagick reads at most %3 × %4)</source>
        <translation>l’image est trop grande pour être décodée (%1 × %2 pixels&#xa0;; ImageMagick lit au plus %3 × %4)</translation>
    </message>
    <message id="CliReasonEncoderFailed">
        <source>the encoder failed</source>
        <translation>l’encodeur a échoué</translation>
    </message>
    <message id="CliReasonEncoderNoData">
        <source>the encoder produced no data</source>
        <translation>l’encodeur n’a produit aucune donnée</translation>
    </message>
    <message id="CliReasonResamplerFailed">
        <source>the resampler failed</source>
        <translation>le rééchantillonnage a échoué</translation>
    </message>
    <message id="CliReasonPixelsNotComputed">
        <source>the pixels could not be computed</source>
        <translation>les pixels n’ont pas pu être calculés</translation>
    </message>
    <message id="CliReasonComplexExr">
        <source>complex-valued images cannot be written as OpenEXR</source>
        <translation>les images à valeurs complexes ne peuvent pas être écrites en OpenEXR</translation>
    </message>
    <message id="CliReasonTooManyPixelsBare">
        <source>the image is too large (%1 × %2 pixels)</source>
        <translation>l’image est trop grande (%1 × %2 pixels)</translation>
    </message>
    <message id="CliReasonTooLargeToDecode">
        <source>the image is too large to decode: %1</source>
        <translation>l’image est trop grande pour être décodée&#xa0;: %1</translation>
    </message>
    <message id="CliReasonImageEmpty">
        <source>the image is empty</source>
        <translation>l’image est vide</translation>
    </message>
    <message id="CliReasonCannotReadFile">
        <source>cannot read the file</source>
        <translation>impossible de lire le fichier</translation>
    </message>
    <message id="CliReasonCannotOpenFile">
        <source>cannot open the file</source>
        <translation>impossible d’ouvrir le fichier</translation>
    </message>
    <message id="CliReasonCannotReadIcon">
        <source>cannot read the icon file</source>
        <translation>impossible de lire le fichier d’icône</translation>
    </message>
    <message id="CliReasonCannotReadTarga">
        <source>cannot read the Targa file</source>
        <translation>impossible de lire le fichier Targa</translation>
    </message>
    <message id="CliReasonNotGrayTarga">
        <source>not a gray Targa image of 16 bits a pixel</source>
        <translation>ce n’est pas une image Targa en niveaux de gris de 16 bits par pixel</translation>
    </message>
    <message id="CliReasonNotForImageMagick">
        <source>not a file for ImageMagick</source>
        <translation>ce n’est pas un fichier pour ImageMagick</translation>
    </message>
    <message id="CliReasonPhotoshopHeader">
        <source>the Photoshop header cannot be read</source>
        <translation>l’en-tête Photoshop ne peut pas être lu</translation>
    </message>
    <message id="CliReasonExrNoChannel">
        <source>the OpenEXR file has no R, G, B or Y channel</source>
        <translation>le fichier OpenEXR n’a aucun canal R, G, B ou Y</translation>
    </message>
    <message id="CliReasonRawNotOpened">
        <source>Cannot open camera raw file %1</source>
        <translation>impossible d’ouvrir le fichier RAW %1</translation>
    </message>
    <message id="CliReasonRawNotRead">
        <source>Cannot read camera raw file %1: %2</source>
        <translation>impossible de lire le fichier RAW %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonRawNotDecoded">
        <source>Cannot decode camera raw file %1: %2</source>
        <translation>impossible de décoder le fichier RAW %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonNotIcns">
        <source>not an ICNS file</source>
        <translation>ce n’est pas un fichier ICNS</translation>
    </message>
    <message id="CliReasonIcnsEndsInHeader">
        <source>ICNS file ends inside an element header</source>
        <translation>le fichier ICNS se termine au milieu d’un en-tête d’élément</translation>
    </message>
    <message id="CliReasonIcnsPastEnd">
        <source>ICNS element %1 runs past the end of the file</source>
        <translation>l’élément ICNS %1 dépasse la fin du fichier</translation>
    </message>
    <message id="CliReasonIcnsDataSize">
        <source>ICNS element %1 has %2 bytes of data instead of %3</source>
        <translation>l’élément ICNS %1 a %2 octets de données au lieu de %3</translation>
    </message>
    <message id="CliReasonIcnsNoImage">
        <source>ICNS file holds no icon image</source>
        <translation>le fichier ICNS ne contient aucune image d’icône</translation>
    </message>
    <message id="CliReasonIcnsNotEncoded">
        <source>ICNS encoding failed: %1</source>
        <translation>l’encodage ICNS a échoué&#xa0;: %1</translation>
    </message>
    <message id="CliReasonXmpTooDeep">
        <source>the XMP packet nests too deeply</source>
        <translation>le paquet XMP est trop profondément imbriqué</translation>
    </message>
    <message id="CliReasonXmpToolkit">
        <source>the XMP toolkit could not be set up</source>
        <translation>la boîte à outils XMP n’a pas pu être initialisée</translation>
    </message>
    <message id="CliReasonXmpNotParsed">
        <source>the XMP packet cannot be parsed</source>
        <translation>le paquet XMP ne peut pas être analysé</translation>
    </message>
    <message id="CliReasonXmpNotWritten">
        <source>the XMP packet cannot be written</source>
        <translation>le paquet XMP ne peut pas être écrit</translation>
    </message>
    <message id="CliReasonJp2NoCodestream">
        <source>the JPEG 2000 writer produced no codestream</source>
        <translation>l’écriture JPEG 2000 n’a produit aucun flux de code</translation>
    </message>
    <message id="CliReasonJp2NoHeader">
        <source>the JPEG 2000 writer produced no JP2 header for the resolution</source>
        <translation>l’écriture JPEG 2000 n’a produit aucun en-tête JP2 pour la résolution</translation>
    </message>
    <message id="CliReasonJxlNoCodestream">
        <source>the JPEG XL writer produced no codestream</source>
        <translation>l’écriture JPEG XL n’a produit aucun flux de code</translation>
    </message>
    <message id="CliReasonBmpNoRoom">
        <source>the BMP writer left no room for the resolution</source>
        <translation>l’écriture BMP n’a laissé aucune place pour la résolution</translation>
    </message>
    <message id="CliReasonCmykEmpty">
        <source>CMYK JPEG: empty canvas</source>
        <translation>JPEG CMJN&#xa0;: zone de dessin vide</translation>
    </message>
    <message id="CliReasonCmykNoData">
        <source>CMYK JPEG: libjpeg produced no data</source>
        <translation>JPEG CMJN&#xa0;: libjpeg n’a produit aucune donnée</translation>
    </message>
    <message id="CliReasonResamplerFewRows">
        <source>the resampler made too few rows</source>
        <translation>le rééchantillonnage a produit trop peu de lignes</translation>
    </message>
    <message id="CliReasonPlaneSize">
        <source>a resampled plane has the wrong size</source>
        <translation>un plan rééchantillonné n’a pas la bonne taille</translation>
    </message>
    <message id="CliReasonPsdTooWide">
        <source>%1x%2 pixels is larger than the %3 pixels a PSD allows on each side</source>
        <translation>%1x%2 pixels dépassent les %3 pixels par côté qu’autorise un fichier PSD</translation>
    </message>
    <message id="CliReasonPsdSampleType">
        <source>samples of type %1 cannot be stored; convert to 8 or 16 bits</source>
        <translation>les échantillons de type %1 ne peuvent pas être enregistrés&#xa0;; convertissez en 8 ou 16 bits</translation>
    </message>
    <message id="CliReasonPsdBands">
        <source>%1 bands cannot be stored; expected gray, RGB or CMYK, with optional alpha</source>
        <translation>%1 canaux ne peuvent pas être enregistrés&#xa0;; niveaux de gris, RVB ou CMJN attendus, avec alpha facultatif</translation>
    </message>
    <message id="CliReasonOverSizeAtLowestQuality">
        <source>even at the lowest quality the output is %1, over the %2 limit</source>
        <translation>même à la qualité la plus basse, la sortie pèse %1, au-delà de la limite de %2</translation>
    </message>
    <message id="CliReasonOverSizeNoQuality">
        <source>the output is %1, over the %2 limit, and its format has no quality setting to lower</source>
        <translation>la sortie pèse %1, au-delà de la limite de %2, et son format n’a aucun réglage de qualité à abaisser</translation>
    </message>
    <message id="CliReasonOverSizeAtOnePixel">
        <source>even reduced to one pixel the output is %1, over the %2 limit</source>
        <translation>même réduite à un pixel, la sortie pèse %1, au-delà de la limite de %2</translation>
    </message>
    <message id="CliReasonNoColourChannels">
        <source>the picture has no colour channels to show</source>
        <translation>l’image n’a aucun canal de couleur à afficher</translation>
    </message>
    <message id="CliReasonPictureNotReadBack">
        <source>the picture could not be read back</source>
        <translation>l’image n’a pas pu être relue</translation>
    </message>
    <message id="CliReasonNoPreviewFolder">
        <source>could not make a temporary folder for the preview</source>
        <translation>impossible de créer un dossier temporaire pour l’aperçu</translation>
    </message>
    <message id="CliReasonNotMeasured">
        <source>the output could not be measured: %1</source>
        <translation>la sortie n’a pas pu être mesurée&#xa0;: %1</translation>
    </message>
    <message id="CliReasonSizeFolderNotPlain">
        <source>the size &quot;%1&quot; has a sub-folder that is not a plain folder name below the destination: &quot;%2&quot;</source>
        <translation>la taille «&#xa0;%1&#xa0;» a un sous-dossier qui n’est pas un simple nom de dossier sous la destination&#xa0;: «&#xa0;%2&#xa0;»</translation>
    </message>
    <message id="CliReasonSizeSuffixSlash">
        <source>the size &quot;%1&quot; has a name suffix with a &quot;/&quot;: &quot;%2&quot;</source>
        <translation>la taille «&#xa0;%1&#xa0;» a un suffixe de nom contenant «&#xa0;/&#xa0;»&#xa0;: «&#xa0;%2&#xa0;»</translation>
    </message>
    <message id="CliReasonSizeNeedsPlace">
        <source>the size &quot;%1&quot; needs a sub-folder or a name suffix of its own: with several sizes, it would write over the others</source>
        <translation>la taille «&#xa0;%1&#xa0;» a besoin de son propre sous-dossier ou suffixe de nom&#xa0;: avec plusieurs tailles, elle écraserait les autres</translation>
    </message>
    <message id="CliReasonSizeSamePlace">
        <source>the size &quot;%1&quot; would write the same files as another size (sub-folder &quot;%2&quot;, suffix &quot;%3&quot;)</source>
        <translation>la taille «&#xa0;%1&#xa0;» écrirait les mêmes fichiers qu’une autre taille (sous-dossier «&#xa0;%2&#xa0;», suffixe «&#xa0;%3&#xa0;»)</translation>
    </message>
    <message id="CliReasonSizesSameFile">
        <source>the sizes &quot;%1&quot; (of %2) and &quot;%3&quot; (of %4) would both write %5</source>
        <translation>les tailles «&#xa0;%1&#xa0;» (de %2) et «&#xa0;%3&#xa0;» (de %4) écriraient toutes deux %5</translation>
    </message>
    <message id="CliReasonUndoMissing">
        <source>missing: it was moved or removed since</source>
        <translation>absent&#xa0;: il a été déplacé ou supprimé depuis</translation>
    </message>
    <message id="CliReasonUndoChanged">
        <source>changed since the run: left alone</source>
        <translation>modifié depuis le traitement&#xa0;: laissé tel quel</translation>
    </message>
    <message id="CliReasonUndoNotRemoved">
        <source>cannot be removed: %1</source>
        <translation>ne peut pas être supprimé&#xa0;: %1</translation>
    </message>
    <message id="CliReasonUndoOutputKept">
        <source>left in place: the file it replaced cannot be put back (%1)</source>
        <translation>laissé en place&#xa0;: le fichier qu’il a remplacé ne peut pas être remis en place (%1)</translation>
    </message>
    <message id="CliReasonUndoUnusableLine">
        <source>not undone: the journal names paths that no run writes</source>
        <translation>non annulé&#xa0;: le journal nomme des chemins qu’aucun traitement n’écrit</translation>
    </message>
    <message id="CliReasonUndoPlaceTaken">
        <source>not put back: its place is taken; it is still in the Trash as %1</source>
        <translation>non remis en place&#xa0;: son emplacement est occupé&#xa0;; il est toujours dans la Corbeille sous le nom %1</translation>
    </message>
    <message id="CliReasonUndoNotMarked">
        <source>cannot be marked undone: a second undo would try again</source>
        <translation>ne peut pas être marqué comme annulé&#xa0;: une seconde annulation réessaierait</translation>
    </message>
    <message id="CliReasonJournalNotOpened">
        <source>cannot open the journal %1: %2</source>
        <translation>impossible d’ouvrir le journal %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonJournalBusy">
        <source>the run of %1 is still going, or it is being undone: try again when it ends</source>
        <translation>le traitement de %1 est encore en cours, ou en cours d’annulation&#xa0;: réessayez quand il sera terminé</translation>
    </message>
    <message id="CliReasonJournalNotReadBecause">
        <source>cannot read the journal %1: %2</source>
        <translation>impossible de lire le journal %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonJournalNotRead">
        <source>cannot read the journal %1</source>
        <translation>impossible de lire le journal %1</translation>
    </message>
    <message id="CliReasonJournalTooLarge">
        <source>%1 is too large to be a run&apos;s journal</source>
        <translation>%1 est trop volumineux pour être le journal d’un traitement</translation>
    </message>
    <message id="CliReasonNotAJournal">
        <source>%1 is not a run&apos;s journal (line %2)</source>
        <translation>%1 n’est pas le journal d’un traitement (ligne %2)</translation>
    </message>
    <message id="CliReasonNoJournalFolder">
        <source>there is no folder for the run&apos;s journal</source>
        <translation>il n’y a aucun dossier pour le journal du traitement</translation>
    </message>
    <message id="CliReasonJournalNotWrittenIn">
        <source>cannot write the run&apos;s journal in %1: %2</source>
        <translation>impossible d’écrire le journal du traitement dans %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonJournalNotCreatedIn">
        <source>cannot write the run&apos;s journal in %1</source>
        <translation>impossible d’écrire le journal du traitement dans %1</translation>
    </message>
    <message id="CliReasonJournalNotWritten">
        <source>cannot write the run&apos;s journal %1</source>
        <translation>impossible d’écrire le journal du traitement %1</translation>
    </message>
    <message id="CliReasonTrashNotMadeBecause">
        <source>cannot make the Trash folder %1: %2</source>
        <translation>impossible de créer le dossier de Corbeille %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonTrashNotMade">
        <source>cannot make the Trash folder %1</source>
        <translation>impossible de créer le dossier de Corbeille %1</translation>
    </message>
    <message id="CliReasonNoTrashOnVolume">
        <source>no Trash can be made on the volume at %1 (it would be %2)</source>
        <translation>aucune Corbeille ne peut être créée sur le volume %1 (elle serait %2)</translation>
    </message>
    <message id="CliReasonNotTrashInfo">
        <source>%1 is not a Trash information file</source>
        <translation>%1 n’est pas un fichier d’informations de la Corbeille</translation>
    </message>
    <message id="CliReasonTrashOtherVolume">
        <source>cannot move %1 to the Trash: the Trash %2 is on another volume</source>
        <translation>impossible de mettre %1 à la Corbeille&#xa0;: la Corbeille %2 est sur un autre volume</translation>
    </message>
    <message id="CliReasonTrashNoFreeName">
        <source>cannot move %1 to the Trash: no free name in %2</source>
        <translation>impossible de mettre %1 à la Corbeille&#xa0;: aucun nom libre dans %2</translation>
    </message>
    <message id="CliReasonNotTrashed">
        <source>cannot move %1 to the Trash: %2</source>
        <translation>impossible de mettre %1 à la Corbeille&#xa0;: %2</translation>
    </message>
    <message id="CliReasonTrashNotWritable">
        <source>cannot write in the Trash %1: %2</source>
        <translation>impossible d’écrire dans la Corbeille %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonNoLongerInTrash">
        <source>%1 is no longer in the Trash</source>
        <translation>%1 n’est plus dans la Corbeille</translation>
    </message>
    <message id="CliReasonNotPutBackTaken">
        <source>cannot put %1 back from the Trash: another file is there</source>
        <translation>impossible de remettre %1 en place depuis la Corbeille&#xa0;: un autre fichier s’y trouve</translation>
    </message>
    <message id="CliReasonNotPutBack">
        <source>cannot put %1 back from the Trash: %2</source>
        <translation>impossible de remettre %1 en place depuis la Corbeille&#xa0;: %2</translation>
    </message>
    <message id="CliReasonCannotRead">
        <source>cannot read %1: %2</source>
        <translation>impossible de lire %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonPlanUnusableAtLine">
        <source>the plan %1 cannot be used: line %2: %3</source>
        <translation>le plan %1 est inutilisable&#xa0;: ligne %2&#xa0;: %3</translation>
    </message>
    <message id="CliReasonPlanUnusable">
        <source>the plan %1 cannot be used: %2</source>
        <translation>le plan %1 est inutilisable&#xa0;: %2</translation>
    </message>
    <message id="CliReasonPlanEmpty">
        <source>it is empty</source>
        <translation>il est vide</translation>
    </message>
    <message id="CliReasonPlanLastLineCut">
        <source>it is cut short (its last line is incomplete)</source>
        <translation>il est tronqué (sa dernière ligne est incomplète)</translation>
    </message>
    <message id="CliReasonPlanCutShort">
        <source>it is cut short: %1 of %2 entries</source>
        <translation>il est tronqué&#xa0;: %1 entrées sur %2</translation>
    </message>
    <message id="CliReasonPlanTooManyEntries">
        <source>it holds more entries than its header says</source>
        <translation>il contient plus d’entrées que n’en annonce son en-tête</translation>
    </message>
    <message id="CliReasonNotAPlan">
        <source>it is not a plan (its first line is not a plan&apos;s header)</source>
        <translation>ce n’est pas un plan (sa première ligne n’est pas l’en-tête d’un plan)</translation>
    </message>
    <message id="CliReasonPlanVersion">
        <source>it is a plan of version %1, this program reads version %2</source>
        <translation>c’est un plan de version %1, ce programme lit la version %2</translation>
    </message>
    <message id="CliReasonPlanHeaderField">
        <source>its header has no usable &quot;%1&quot;</source>
        <translation>son en-tête n’a pas de «&#xa0;%1&#xa0;» utilisable</translation>
    </message>
    <message id="CliReasonPlanHeaderRange">
        <source>its header&apos;s &quot;%1&quot; is %2, outside %3 to %4</source>
        <translation>«&#xa0;%1&#xa0;» de son en-tête vaut %2, hors de %3 à %4</translation>
    </message>
    <message id="CliReasonPlanHeaderFormat">
        <source>its header&apos;s &quot;%1&quot; is %2, which is no format this program writes</source>
        <translation>«&#xa0;%1&#xa0;» de son en-tête vaut %2, qui n’est pas un format que ce programme écrit</translation>
    </message>
    <message id="CliReasonPlanHeaderSize">
        <source>its header&apos;s &quot;%1&quot; is %2, not a size above 0</source>
        <translation>«&#xa0;%1&#xa0;» de son en-tête vaut %2, qui n’est pas une taille supérieure à 0</translation>
    </message>
    <message id="CliReasonPlanSystemDestination">
        <source>its destination %1 is the root folder or a folder of the system (/bin, /boot, /dev, /etc, /lib, /proc, /sbin, /sys, /usr and below), where a plan never writes</source>
        <translation>son dossier de destination %1 est le dossier racine ou un dossier du système (/bin, /boot, /dev, /etc, /lib, /proc, /sbin, /sys, /usr et en dessous), où un plan n’écrit jamais</translation>
    </message>
    <message id="CliReasonPlanDestinationLink">
        <source>its destination %1 leads through links to %2, the root folder or a folder of the system, where a plan never writes</source>
        <translation>son dossier de destination %1 mène par des liens à %2, le dossier racine ou un dossier du système, où un plan n’écrit jamais</translation>
    </message>
    <message id="CliReasonPlanOutputNotAnImage">
        <source>the output %1 is not an image&apos;s name: it is hidden or has no extension of a format this program writes</source>
        <translation>la sortie %1 n’a pas un nom d’image&#xa0;: elle est cachée ou n’a pas l’extension d’un format que ce programme écrit</translation>
    </message>
    <message id="CliReasonPlanOutputThroughLink">
        <source>the folder of %1 leads out of the plan&apos;s destination %2 through a link</source>
        <translation>le dossier de %1 sort du dossier de destination du plan %2 par un lien</translation>
    </message>
    <message id="CliReasonPlanSizeDamaged">
        <source>a size of its header is damaged</source>
        <translation>une taille de son en-tête est endommagée</translation>
    </message>
    <message id="CliReasonPlanEntryDamaged">
        <source>the entry is damaged or incomplete</source>
        <translation>l’entrée est endommagée ou incomplète</translation>
    </message>
    <message id="CliReasonPlanEntryOutputs">
        <source>the entry has %1 outputs where the plan has %2</source>
        <translation>l’entrée a %1 sorties là où le plan en a %2</translation>
    </message>
    <message id="CliReasonPlanOutputDamaged">
        <source>an output of the entry is damaged</source>
        <translation>une sortie de l’entrée est endommagée</translation>
    </message>
    <message id="CliReasonPlanOutputOutside">
        <source>the output %1 is not below the plan&apos;s destination %2</source>
        <translation>la sortie %1 n’est pas sous le dossier de destination du plan %2</translation>
    </message>
    <message id="CliReasonPlanEntryPosition">
        <source>the entry is in position %1 where %2 was due</source>
        <translation>l’entrée est en position %1 là où la position %2 était attendue</translation>
    </message>
    <message id="CliReasonCannotBeOpened">
        <source>it cannot be opened: %1</source>
        <translation>impossible d’ouvrir le fichier&#xa0;: %1</translation>
    </message>
    <message id="CliReasonLineTooLong">
        <source>line %1 is longer than 1 MiB</source>
        <translation>la ligne %1 dépasse 1 Mio</translation>
    </message>
    <message id="CliReasonNotReadToEnd">
        <source>it cannot be read to its end</source>
        <translation>impossible de lire le fichier jusqu’au bout</translation>
    </message>
    <message id="CliReasonEarlierPlanRecords">
        <source>%1 holds the records of an earlier plan of this name: remove it, or write the plan under another name</source>
        <translation>%1 contient les registres d’un plan antérieur du même nom&#xa0;: supprimez-le, ou écrivez le plan sous un autre nom</translation>
    </message>
    <message id="CliReasonDoneRecordUnusable">
        <source>the record of done outputs %1 cannot be used: %2</source>
        <translation>le registre des sorties terminées %1 est inutilisable&#xa0;: %2</translation>
    </message>
    <message id="CliReasonShareInUse">
        <source>another task is converting this share of the plan (%1 is in use)</source>
        <translation>une autre tâche convertit déjà cette part du plan (%1 est en cours d’utilisation)</translation>
    </message>
    <message id="CliReasonCannotLock">
        <source>cannot lock %1: %2</source>
        <translation>impossible de verrouiller %1&#xa0;: %2</translation>
    </message>
    <message id="CliReasonPlanOptions">
        <source>the options of the plan are not usable</source>
        <translation>les options du plan sont inutilisables</translation>
    </message>
    <message id="CliReasonPlanSizeOptions">
        <source>the size &quot;%1&quot; of the plan is not usable</source>
        <translation>la taille «&#xa0;%1&#xa0;» du plan est inutilisable</translation>
    </message>
    <message id="CliReasonSourceUnreadable">
        <source>the file does not exist or cannot be read</source>
        <translation>le fichier n’existe pas ou ne peut pas être lu</translation>
    </message>
    <message id="CliReasonChangedSincePlan">
        <source>changed since the plan was made</source>
        <translation>modifié depuis la création du plan</translation>
    </message>
    <message id="CliReasonNotThePlansFile">
        <source>the file &quot;%1&quot; exists and was not written by this plan: it is not replaced</source>
        <translation>le fichier «&#xa0;%1&#xa0;» existe et n’a pas été écrit par ce plan&#xa0;: il n’est pas remplacé</translation>
    </message>
    <message id="CliReasonReportTooLarge">
        <source>it is larger than 1 GiB</source>
        <translation>il dépasse 1 Gio</translation>
    </message>
    <message id="CliReasonNotAReport">
        <source>it is not a --json summary of kestrane-resize</source>
        <translation>ce n’est pas un résumé --json de kestrane-resize</translation>
    </message>
    <message id="CliReasonReportShard">
        <source>its shard %1 is not K/N, whole numbers with 1 &lt;= K &lt;= N &lt;= %2</source>
        <translation>sa part %1 n’est pas K/N, des nombres entiers avec 1 &lt;= K &lt;= N &lt;= %2</translation>
    </message>
    <message id="CliReasonListNul">
        <source>a name holds a NUL byte (use --null for names ended by NUL bytes)</source>
        <translation>un nom contient un octet NUL (utilisez --null pour des noms terminés par un octet NUL)</translation>
    </message>
    <message id="CliReasonListNameTooLong">
        <source>a name is longer than %1 bytes</source>
        <translation>un nom dépasse %1 octets</translation>
    </message>
    <message id="CliReasonListNotReadBecause">
        <source>the list cannot be read to its end: %1</source>
        <translation>impossible de lire la liste jusqu’au bout&#xa0;: %1</translation>
    </message>
    <message id="CliReasonListNotRead">
        <source>the list cannot be read to its end</source>
        <translation>impossible de lire la liste jusqu’au bout</translation>
    </message>
    <message id="CliReasonCannotWrite">
        <source>cannot write %1: %2</source>
        <translation>impossible d’écrire %1&#xa0;: %2</translation>
    </message>
    <message id="CliSizeBytes">
        <source>%1 bytes</source>
        <translation>%1 octets</translation>
    </message>
    <message id="CliSizeByte">
        <source>%1 byte</source>
        <translation>%1 octet</translation>
    </message>
    <message id="CliSizeKB">
        <source>%1 kB</source>
        <translation>%1 ko</translation>
    </message>
    <message id="CliSizeMB">
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message id="CliSizeGB">
        <source>%1 GB</source>
        <translation>%1 Go</translation>
    </message>
    <message id="CliSizeTB">
        <source>%1 TB</source>
        <translation>%1 To</translation>
    </message>
    <message id="CliSizeKiB">
        <source>%1 KiB</source>
        <translation>%1 Kio</translation>
    </message>
    <message id="CliSizeMiB">
        <source>%1 MiB</source>
        <translation>%1 Mio</translation>
    </message>
    <message id="CliSizeGiB">
        <source>%1 GiB</source>
        <translation>%1 Gio</translation>
    </message>
    <message id="CliSizeTiB">
        <source>%1 TiB</source>
        <translation>%1 Tio</translation>
    </message>
    <message id="CliDurationMinutes">
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message id="CliDurationSeconds">
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message id="CliDurationMilliseconds">
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message id="CliUndoAlreadyDone">
        <source>this run was already undone; nothing was done</source>
        <translation>ce traitement a déjà été annulé&#xa0;; rien n’a été fait</translation>
    </message>
    <message id="CliUndoAlreadyDoneAt">
        <source>this run was already undone (%1); nothing was done</source>
        <translation>ce traitement a déjà été annulé (%1)&#xa0;; rien n’a été fait</translation>
    </message>
    <message id="CliUndoProblemLine">
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message id="CliUndoTotals">
        <source>outputs removed: %1 of %2, replaced files put back: %3 of %4</source>
        <translation>sorties supprimées&#xa0;: %1 sur %2, fichiers remplacés remis en place&#xa0;: %3 sur %4</translation>
    </message>
    <message id="CliUndoTotalsWithProblems">
        <source>outputs removed: %1 of %2, replaced files put back: %3 of %4; problems: %5</source>
        <translation>sorties supprimées&#xa0;: %1 sur %2, fichiers remplacés remis en place&#xa0;: %3 sur %4&#xa0;; problèmes&#xa0;: %5</translation>
    </message>
    <message id="CliShardValue">
        <source>--shard must be K/N, whole numbers with 1 &lt;= K &lt;= N &lt;= 1000000, not &quot;%1&quot;</source>
        <translation>--shard doit être K/N, des nombres entiers avec 1 &lt;= K &lt;= N &lt;= 1000000, et non «&#xa0;%1&#xa0;»</translation>
    </message>
    <message id="CliMergeAlone">
        <source>--merge-reports takes only --json and the reports</source>
        <translation>--merge-reports ne prend que --json et les rapports</translation>
    </message>
    <message id="CliMergeNoReports">
        <source>--merge-reports needs one report at least</source>
        <translation>--merge-reports demande au moins un rapport</translation>
    </message>
    <message id="CliPlanHoldsOptions">
        <source>%1 cannot go with --plan: the plan says what to write (only --shard, --jobs and --json may be given)</source>
        <translation>%1 ne va pas avec --plan&#xa0;: le plan dit quoi écrire (seuls --shard, --jobs et --json sont admis)</translation>
    </message>
    <message id="CliNullNeedsFilesFrom">
        <source>--null goes with --files-from</source>
        <translation>--null va avec --files-from</translation>
    </message>
    <message id="CliPlanOutAlone">
        <source>--plan-out cannot go with --shard, --dry-run or --undo</source>
        <translation>--plan-out ne va pas avec --shard, --dry-run ou --undo</translation>
    </message>
    <message id="CliHelpFilesFrom">
        <source>also convert the files and folders named in FILE, one a line (- reads them from the standard input), in its place among the PATHs</source>
        <translation>convertir aussi les fichiers et dossiers nommés dans FILE, un par ligne (- les lit sur l’entrée standard), à sa place parmi les PATH</translation>
    </message>
    <message id="CliHelpNull">
        <source>the names of --files-from end with a NUL byte (as find -print0 writes them)</source>
        <translation>les noms de --files-from finissent par un octet NUL (comme les écrit find -print0)</translation>
    </message>
    <message id="CliHelpPlanOut">
        <source>decide the whole run (order, folders, final names and numbers) and write it to PLAN, one JSON line a source; convert nothing</source>
        <translation>décider toute l’exécution (ordre, dossiers, noms et numéros définitifs) et l’écrire dans PLAN, une ligne JSON par source&#xa0;; ne rien convertir</translation>
    </message>
    <message id="CliHelpPlan">
        <source>convert the sources of PLAN exactly as planned (with no -o, size or name options); outputs written by an earlier attempt, as recorded in PLAN.done/, are not done again</source>
        <translation>convertir les sources de PLAN exactement comme prévu (sans -o ni options de taille ou de nom)&#xa0;; les sorties écrites par une tentative antérieure, d’après PLAN.done/, ne sont pas refaites</translation>
    </message>
    <message id="CliHelpShard">
        <source>convert only the sources at positions K, K+N, K+2N... (1 &lt;= K &lt;= N &lt;= 1000000) of the plan, or of the run when there is no plan</source>
        <translation>ne convertir que les sources aux positions K, K+N, K+2N... (1 &lt;= K &lt;= N &lt;= 1000000) du plan, ou de l’exécution s’il n’y a pas de plan</translation>
    </message>
    <message id="CliHelpMergeReports">
        <source>print the totals and every failure of the --json summaries REPORT..., of several tasks</source>
        <translation>afficher les totaux et chaque échec des résumés --json REPORT... de plusieurs tâches</translation>
    </message>
    <message id="CliCannotReadList">
        <source>kestrane-resize: cannot read the list of files %1: %2</source>
        <translation>kestrane-resize&#xa0;: impossible de lire la liste de fichiers %1&#xa0;: %2</translation>
    </message>
    <message id="CliPlanShareInto">
        <source>kestrane-resize: share %1 of %2, into %3</source>
        <translation>kestrane-resize&#xa0;: part %1 de %2, vers %3</translation>
    </message>
    <message id="CliCannotWritePlan">
        <source>kestrane-resize: cannot write the plan %1: %2</source>
        <translation>kestrane-resize&#xa0;: impossible d’écrire le plan %1&#xa0;: %2</translation>
    </message>
    <message id="CliPlanWritten">
        <source>%1: %2 sources, %3 outputs planned</source>
        <translation>%1&#xa0;: %2 sources, %3 sorties prévues</translation>
    </message>
    <message id="CliCannotReadReport">
        <source>kestrane-resize: cannot read the report %1: %2</source>
        <translation>kestrane-resize&#xa0;: impossible de lire le rapport %1&#xa0;: %2</translation>
    </message>
    <message id="CliMergedUnfinished">
        <source>kestrane-resize: the run is not complete; not finished: %1</source>
        <translation>kestrane-resize&#xa0;: le traitement n’est pas complet&#xa0;; reste à terminer&#xa0;: %1</translation>
    </message>
    <message id="CliMergedTotals">
        <source>%1 reports: %2 written, %3 written before, %4 skipped, %5 failed, %6 failed and written when run again, %7 cancelled tasks</source>
        <translation>%1 rapports&#xa0;: %2 écrits, %3 écrits auparavant, %4 ignorés, %5 en échec, %6 en échec puis écrits à la reprise, %7 tâches annulées</translation>
    </message>
</context>
</TS>
