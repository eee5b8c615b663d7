<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en_US">
<context>
    <name></name>
    <message id="InvalidValueTitle">
        <source>“%1” is not a valid size.</source>
        <translation>« %1 » n’est pas une taille valide.</translation>
    </message>
    <message id="InvalidValueMsg">
        <source>Enter a number greater than zero, or choose Discard to empty the field.</source>
        <translation>Saisissez un nombre supérieur à zéro, ou choisissez « Abandonner » pour vider le champ.</translation>
    </message>
    <message id="InvalidResolutionValueTitle">
        <source>%1 dots per inch is not a valid resolution.</source>
        <translation>%1 points par pouce n’est pas une résolution valide.</translation>
    </message>
    <message id="InvalidResolutionValueMsg">
        <source>Enter a resolution from 1 to 3000 dots per inch.</source>
        <translation>Saisissez une résolution de 1 à 3000 points par pouce.</translation>
    </message>
    <message id="OkButtonString">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="DiscardButtonTitle">
        <source>Discard</source>
        <translation>Abandonner</translation>
    </message>
    <message id="DestinationDropBoxText">
        <source>Drop a folder here to make it the destination</source>
        <translation>Déposez un dossier ici pour en faire le dossier de destination</translation>
    </message>
    <message id="DestinationFolderLabel">
        <source>Destination folder:</source>
        <translation>Dossier de destination :</translation>
    </message>
    <message id="DestinationFolderPlaceholder">
        <source>No folder chosen</source>
        <translation>Aucun dossier choisi</translation>
    </message>
    <message id="ChooseDestinationButton">
        <source>Choose…</source>
        <translation>Choisir…</translation>
    </message>
    <message id="OpenDestinationButton">
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message id="UseAsDestinationFolderTitle">
        <source>Use as destination folder without asking</source>
        <translation>Utiliser comme dossier de destination sans demander</translation>
    </message>
    <message id="AddRecursivelyCheckBoxTitle">
        <source>Add images in &amp;sub-folders when adding a folder</source>
        <translation>Ajouter aussi les images des &amp;sous-dossiers lors de l’ajout d’un dossier</translation>
    </message>
    <message id="MaintainDirectoryCheckBoxTitle">
        <source>Keep the folder &amp;tree below the destination</source>
        <translation>Conserver l’&amp;arborescence des dossiers sous la destination</translation>
    </message>
    <message id="MaintainDirectoryCheckBoxToolTip">
        <source>When a folder is converted, each image goes into the same sub-folder below the destination as below the folder that was added.</source>
        <translation>Quand un dossier est converti, chaque image va dans le même sous-dossier sous la destination que sous le dossier ajouté.</translation>
    </message>
    <message id="OverwriteExistingCheckBoxTitle">
        <source>&amp;Replace files that already exist</source>
        <translation>&amp;Remplacer les fichiers existants</translation>
    </message>
    <message id="OverwriteExistingCheckBoxToolTip">
        <source>A converted image replaces a file of the same name instead of getting a new name. Replaced files go to the Trash; Edit, Undo Last Run puts them back.</source>
        <translation>Une image convertie remplace un fichier du même nom au lieu de recevoir un nouveau nom. Les fichiers remplacés vont à la Corbeille ; Édition &gt; Annuler le dernier traitement les remet en place.</translation>
    </message>
    <message id="MetadataKeepAllItem">
        <source>Keep all</source>
        <translation>Tout conserver</translation>
    </message>
    <message id="MetadataRemovePersonalItem">
        <source>Remove location and personal data</source>
        <translation>Supprimer la position et les données personnelles</translation>
    </message>
    <message id="MetadataRemoveAllItem">
        <source>Remove all</source>
        <translation>Tout supprimer</translation>
    </message>
    <message id="MetadataRemovePersonalToolTip">
        <source>Location and personal data: GPS, camera and lens serial numbers, the camera maker&apos;s notes, owner, artist and creator names, places in XMP and IPTC. Dates, exposure, camera and lens model, copyright and the colour profile stay.</source>
        <translation>Position et données personnelles : GPS, numéros de série de l’appareil et de l’objectif, notes du fabricant de l’appareil, noms du propriétaire, de l’artiste et du créateur, lieux dans XMP et IPTC. Les dates, l’exposition, les modèles d’appareil et d’objectif, le copyright et le profil de couleur sont conservés.</translation>
    </message>
    <message id="MetadataRemoveAllToolTip">
        <source>The colour profile is always kept.</source>
        <translation>Le profil de couleur est toujours conservé.</translation>
    </message>
    <message id="MetadataComboBoxTitle">
        <source>&amp;Metadata (EXIF, IPTC, XMP):</source>
        <translation>&amp;Métadonnées (EXIF, IPTC, XMP) :</translation>
    </message>
    <message id="PreserveCreationDateCheckBoxTitle">
        <source>Keep the &amp;creation date</source>
        <translation>Conserver la date de &amp;création</translation>
    </message>
    <message id="PreserveCreationDateCheckBoxToolTip">
        <source>Linux cannot set a file&apos;s creation date, so the converted image is given its source&apos;s modification date instead, when the box below is on too.</source>
        <translation>Linux ne peut pas fixer la date de création d’un fichier : l’image convertie reçoit à la place la date de modification de sa source, si la case ci-dessous est aussi cochée.</translation>
    </message>
    <message id="PreserveModificationDateCheckBoxTitle">
        <source>Keep the mo&amp;dification date</source>
        <translation>Conserver la date de mo&amp;dification</translation>
    </message>
    <message id="PreserveModificationDateCheckBoxToolTip">
        <source>Gives each converted image its source&apos;s modification date. Available while “Keep the creation date” is on.</source>
        <translation>Donne à chaque image convertie la date de modification de sa source. Disponible tant que « Conserver la date de création » est cochée.</translation>
    </message>
    <message id="SkipUnchangedCheckBoxTitle">
        <source>Copy images that already &amp;fit unchanged</source>
        <translation>Copier &amp;telles quelles les images qui conviennent déjà</translation>
    </message>
    <message id="SkipUnchangedCheckBoxToolTip">
        <source>An image that already has the size, format and resolution to be written, stands upright and has no metadata to remove is copied as it is instead of being encoded again.</source>
        <translation>Une image qui a déjà la taille, le format et la résolution à écrire, qui est droite et n’a pas de métadonnées à supprimer est copiée telle quelle au lieu d’être encodée à nouveau.</translation>
    </message>
    <message id="NeverLargerCheckBoxTitle">
        <source>&amp;Never write a file larger than its source</source>
        <translation>&amp;Ne jamais écrire un fichier plus lourd que sa source</translation>
    </message>
    <message id="NeverLargerCheckBoxToolTip">
        <source>When a converted image would be larger than its source of the same format, the source itself is written instead: that file is the source, unresized.</source>
        <translation>Si une image convertie devait être plus lourde que sa source du même format, c’est la source elle-même qui est écrite : ce fichier est la source, non redimensionnée.</translation>
    </message>
    <message id="MaxFileSizePlaceholder">
        <source>none</source>
        <translation>aucune</translation>
    </message>
    <message id="MaxFileSizeToolTip">
        <source>The largest file to write, such as 500k or 2M (1024 bytes a k) or 500kB or 1.5MB (1000 bytes a k); empty for no limit. JPEG and WebP files take the highest quality, up to the quality slider&apos;s, whose file fits; a file that does not fit fails, with the reason.</source>
        <translation>Le plus gros fichier à écrire, par exemple 500k ou 2M (1024 octets par k) ou 500kB ou 1,5MB (1000 octets par k) ; vide pour aucune limite. Les fichiers JPEG et WebP prennent la meilleure qualité (jusqu’à celle du curseur de qualité) avec laquelle le fichier tient ; un fichier qui ne tient pas échoue, avec la raison.</translation>
    </message>
    <message id="ShrinkToFitCheckBoxTitle">
        <source>Reduce images that do not fit &amp;until they do</source>
        <translation>Réduire les images trop lourdes &amp;jusqu’à ce qu’elles tiennent</translation>
    </message>
    <message id="MaxFileSizeLabel">
        <source>Largest file si&amp;ze:</source>
        <translation>Ta&amp;ille maximale du fichier :</translation>
    </message>
    <message id="ImageColumnTitle">
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message id="SizeColumnTitle">
        <source>Size (pixels)</source>
        <translation>Taille (pixels)</translation>
    </message>
    <message id="ResizeStatusMessage1">
        <source>“%1” was resized.</source>
        <translation>« %1 » a été redimensionnée.</translation>
    </message>
    <message id="ResizeStatusMessage" numerus="yes">
        <source>%Ln image(s) resized.</source>
        <translation>
            <numerusform>%Ln image redimensionnée.</numerusform>
            <numerusform>%Ln images redimensionnées.</numerusform>
        </translation>
    </message>
    <message id="ResizeUnchangedMessage">
        <source>Copied unchanged, as they already were what was asked for: %1.</source>
        <translation>Copiées telles quelles, car elles correspondaient déjà à la demande : %1.</translation>
    </message>
    <message id="ResizeSourceSmallerMessage">
        <source>Written as their originals, unresized, as resizing made them larger: %1.</source>
        <translation>Écrites comme leurs originaux, non redimensionnées, car le redimensionnement les rendait plus lourdes : %1.</translation>
    </message>
    <message id="ResizeFailedMessage" numerus="yes">
        <source>%Ln image(s) could not be resized:</source>
        <translation>
            <numerusform>%Ln image n’a pas pu être redimensionnée :</numerusform>
            <numerusform>%Ln images n’ont pas pu être redimensionnées :</numerusform>
        </translation>
    </message>
    <message id="ResizeFailedFileLine">
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message id="ResizeFailedMoreLine">
        <source>… and %1 more.</source>
        <translation>… et %1 autres.</translation>
    </message>
    <message id="ResizeCancelledMessage" numerus="yes">
        <source>Resizing stopped: %L1 of %Ln image(s) resized.</source>
        <translation>
            <numerusform>Redimensionnement arrêté : %L1 sur %Ln image redimensionnée.</numerusform>
            <numerusform>Redimensionnement arrêté : %L1 sur %Ln images redimensionnées.</numerusform>
        </translation>
    </message>
    <message id="ResizeNotBegunMessage" numerus="yes">
        <source>%Ln image(s) not begun:</source>
        <translation>
            <numerusform>%Ln image non commencée :</numerusform>
            <numerusform>%Ln images non commencées :</numerusform>
        </translation>
    </message>
    <message id="ResizeDemoAppTitle">
        <source>Kestrane</source>
        <translation>Kestrane</translation>
    </message>
    <message id="AddToolbarTitle">
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message id="AddToolbarToolTip">
        <source>Add images to the list; the arrow adds a folder</source>
        <translation>Ajouter des images à la liste ; la flèche ajoute un dossier</translation>
    </message>
    <message id="RemoveToolbarTitle">
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message id="RemoveToolbarToolTip">
        <source>Remove the selected images from the list</source>
        <translation>Retirer de la liste les images sélectionnées</translation>
    </message>
    <message id="RemoveAllToolbarTitle">
        <source>Remove All</source>
        <translation>Tout retirer</translation>
    </message>
    <message id="RemoveAllToolbarToolTip">
        <source>Empty the list</source>
        <translation>Vider la liste</translation>
    </message>
    <message id="ConvertToolbarTitle">
        <source>Resize</source>
        <translation>Redimensionner</translation>
    </message>
    <message id="ConvertToolbarToolTip">
        <source>Resize the selected images</source>
        <translation>Redimensionner les images sélectionnées</translation>
    </message>
    <message id="ConvertAllToolbarTitle">
        <source>Resize All</source>
        <translation>Tout redimensionner</translation>
    </message>
    <message id="ConvertAllToolbarToolTip">
        <source>Resize every image in the list</source>
        <translation>Redimensionner toutes les images de la liste</translation>
    </message>
    <message id="PreferencesToolbarTitle">
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message id="RateToolbarTitle">
        <source>Rate</source>
        <translation>Évaluer</translation>
    </message>
    <message id="HelpToolbarTitle">
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message id="AddFilesMenuTitle">
        <source>&amp;Add Files…</source>
        <translation>&amp;Ajouter des fichiers…</translation>
    </message>
    <message id="AddFolderMenuTitle">
        <source>Add F&amp;older…</source>
        <translation>Ajouter un &amp;dossier…</translation>
    </message>
    <message id="SelectDestinationMenuTitle">
        <source>Choose &amp;Destination Folder…</source>
        <translation>&amp;Choisir le dossier de destination…</translation>
    </message>
    <message id="OpenDestinationMenuTitle">
        <source>&amp;Open Destination Folder</source>
        <translation>&amp;Ouvrir le dossier de destination</translation>
    </message>
    <message id="ConvertMenuTitle">
        <source>&amp;Resize Selected</source>
        <translation>&amp;Redimensionner la sélection</translation>
    </message>
    <message id="ConvertAllMenuTitle">
        <source>Resize &amp;All</source>
        <translation>Redimensionner &amp;tout</translation>
    </message>
    <message id="ResizeQuitMenuTitle">
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message id="RemoveMenuTitle">
        <source>&amp;Remove</source>
        <translation>R&amp;etirer</translation>
    </message>
    <message id="RemoveAllMenuTitle">
        <source>Remove A&amp;ll</source>
        <translation>Retirer t&amp;out</translation>
    </message>
    <message id="SelectAllMenuTitle">
        <source>Select &amp;All</source>
        <translation>Tout &amp;sélectionner</translation>
    </message>
    <message id="UndoLastRunMenuTitle">
        <source>&amp;Undo Last Run…</source>
        <translation>&amp;Annuler le dernier traitement…</translation>
    </message>
    <message id="ShowInFileManagerMenuTitle">
        <source>&amp;Show in File Manager</source>
        <translation>Afficher dans le &amp;gestionnaire de fichiers</translation>
    </message>
    <message id="PreferencesMenuTitle">
        <source>&amp;Preferences…</source>
        <translation>&amp;Préférences…</translation>
    </message>
    <message id="ResizeHelpMenuTitle">
        <source>Kestrane &amp;Help</source>
        <translation>&amp;Aide de Kestrane</translation>
    </message>
    <message id="ContactSupportMenuTitle">
        <source>Contact &amp;Support…</source>
        <translation>Contacter le &amp;support…</translation>
    </message>
    <message id="RateMenuTitle">
        <source>&amp;Rate Kestrane…</source>
        <translation>&amp;Évaluer Kestrane…</translation>
    </message>
    <message id="ResizeAboutMenuTitle">
        <source>&amp;About Kestrane</source>
        <translation>À &amp;propos de Kestrane</translation>
    </message>
    <message id="SizesMenuNoPresets">
        <source>No presets (save one in the Size menu)</source>
        <translation>Aucun préréglage (enregistrez-en un depuis le menu Taille)</translation>
    </message>
    <message id="FileMenuTitle">
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message id="EditMenuTitle">
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message id="SizesMenuTitle">
        <source>&amp;Sizes</source>
        <translation>&amp;Tailles</translation>
    </message>
    <message id="HelpMenuTitle">
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message id="MainToolbarTitle">
        <source>Main toolbar</source>
        <translation>Barre d’outils principale</translation>
    </message>
    <message id="EmptyListPlaceholder">
        <source>Drop photos and folders here, or choose Add</source>
        <translation>Déposez des photos et des dossiers ici, ou choisissez Ajouter</translation>
    </message>
    <message id="ResizeBoxTitle">
        <source>Resize</source>
        <translation>Redimensionner</translation>
    </message>
    <message id="TotalImageStringNone">
        <source>No images</source>
        <translation>Aucune image</translation>
    </message>
    <message id="TotalImageString" numerus="yes">
        <source>%Ln image(s)</source>
        <translation>
            <numerusform>%Ln image</numerusform>
            <numerusform>%Ln images</numerusform>
        </translation>
    </message>
    <message id="OpenDialogTitle">
        <source>Add Images</source>
        <translation>Ajouter des images</translation>
    </message>
    <message id="AddFolderDialogTitle">
        <source>Add a Folder of Images</source>
        <translation>Ajouter un dossier d’images</translation>
    </message>
    <message id="OpenDialogButton">
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message id="AddFailedMessage">
        <source>Some files or folders could not be read; their images were not added.</source>
        <translation>Certains fichiers ou dossiers n’ont pas pu être lus ; leurs images n’ont pas été ajoutées.</translation>
    </message>
    <message id="RevealMissingFileTitle">
        <source>“%1” is no longer there.</source>
        <translation>« %1 » n’est plus là.</translation>
    </message>
    <message id="RevealMissingFileMsg">
        <source>It was moved, renamed or deleted since it was added. It was in:
%1</source>
        <translation>Le fichier a été déplacé, renommé ou supprimé depuis son ajout. Il se trouvait dans :
%1</translation>
    </message>
    <message id="OpenDestinationDialogTitle">
        <source>Choose a Destination Folder</source>
        <translation>Choisir un dossier de destination</translation>
    </message>
    <message id="ResizeButtonTitle">
        <source>Resize</source>
        <translation>Redimensionner</translation>
    </message>
    <message id="Resize Completed">
        <source>Resizing finished</source>
        <translation>Redimensionnement terminé</translation>
    </message>
    <message id="DoNotShowAlertCheckBoxTitle">
        <source>Do not show this message again</source>
        <translation>Ne plus afficher ce message</translation>
    </message>
    <message id="OpenDestinationTitle">
        <source>Open Destination Folder</source>
        <translation>Ouvrir le dossier de destination</translation>
    </message>
    <message id="ResizeStoppedNotificationTitle">
        <source>Resizing stopped</source>
        <translation>Redimensionnement arrêté</translation>
    </message>
    <message id="UndoFileCount" numerus="yes">
        <source>%Ln file(s)</source>
        <translation>
            <numerusform>%Ln fichier</numerusform>
            <numerusform>%Ln fichiers</numerusform>
        </translation>
    </message>
    <message id="UndoLastRunConfirmTitle">
        <source>Undo the last run?</source>
        <translation>Annuler le dernier traitement ?</translation>
    </message>
    <message id="UndoLastRunConfirmMessage">
        <source>%1 written by the run will be removed, and %2 that it replaced will be put back from the Trash. Files changed since the run are left alone.</source>
        <translation>Les fichiers écrits par le traitement (%1) seront supprimés, et ceux qu’il a remplacés (%2) seront remis en place depuis la Corbeille. Les fichiers modifiés depuis le traitement ne sont pas touchés.</translation>
    </message>
    <message id="UndoButtonTitle">
        <source>Undo</source>
        <translation>Annuler le traitement</translation>
    </message>
    <message id="DiscardButtonTitle1">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="UndoFailedTitle">
        <source>The last run cannot be undone</source>
        <translation>Le dernier traitement ne peut pas être annulé</translation>
    </message>
    <message id="UndoAlreadyDoneTitle">
        <source>The last run was already undone</source>
        <translation>Le dernier traitement a déjà été annulé</translation>
    </message>
    <message id="UndoDoneTitle">
        <source>The last run was undone</source>
        <translation>Le dernier traitement a été annulé</translation>
    </message>
    <message id="UndoPartlyDoneTitle">
        <source>The last run was partly undone</source>
        <translation>Le dernier traitement a été partiellement annulé</translation>
    </message>
    <message id="PreferencesDialogTitle">
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message id="GeneralPreferencesBoxTitle">
        <source>Adding and resizing</source>
        <translation>Ajout et redimensionnement</translation>
    </message>
    <message id="DestinationPreferencesBoxTitle">
        <source>Destination</source>
        <translation>Destination</translation>
    </message>
    <message id="DoNotShowAlertCheckBoxTitle1">
        <source>Do not show a message when resizing is finished</source>
        <translation>Ne pas afficher de message à la fin du redimensionnement</translation>
    </message>
    <message id="OpenFolderDialogButton">
        <source>Choose</source>
        <translation>Choisir</translation>
    </message>
    <message id="NoDestinationFolderTitle">
        <source>No destination folder has been chosen yet.</source>
        <translation>Aucun dossier de destination n’a encore été choisi.</translation>
    </message>
    <message id="NoDestinationFolderMsg">
        <source>Choose one in Preferences, or when you resize.</source>
        <translation>Choisissez-en un dans les Préférences, ou au moment de redimensionner.</translation>
    </message>
    <message id="DestinationUnusableTitle">
        <source>The images cannot be written into “%1”.</source>
        <translation>Les images ne peuvent pas être écrites dans « %1 ».</translation>
    </message>
    <message id="DestinationUnusableMessage">
        <source>Nothing was written: %1.

Choose another folder for them, or cancel.</source>
        <translation>Rien n’a été écrit : %1.

Choisissez un autre dossier pour elles, ou annulez.</translation>
    </message>
    <message id="ChooseFolderButton">
        <source>Choose Folder…</source>
        <translation>Choisir un dossier…</translation>
    </message>
    <message id="RenameRefusedTitle">
        <source>The images cannot be named this way.</source>
        <translation>Les images ne peuvent pas être nommées ainsi.</translation>
    </message>
    <message id="RunRefusedMessage">
        <source>Nothing was written: %1.</source>
        <translation>Rien n’a été écrit : %1.</translation>
    </message>
    <message id="RunRefusedTitle">
        <source>The images were not resized.</source>
        <translation>Les images n’ont pas été redimensionnées.</translation>
    </message>
    <message id="FolderMissingTitle">
        <source>The folder “%1” is no longer there.</source>
        <translation>Le dossier « %1 » n’est plus là.</translation>
    </message>
    <message id="FolderMissingMsg">
        <source>It was moved, renamed or deleted. Its path was:
%1</source>
        <translation>Il a été déplacé, renommé ou supprimé. Son chemin était :
%1</translation>
    </message>
    <message id="NoFileManagerTitle">
        <source>No file manager could open the folder.</source>
        <translation>Aucun gestionnaire de fichiers n’a pu ouvrir le dossier.</translation>
    </message>
    <message id="NoFileManagerMsg">
        <source>You can find it at:
%1</source>
        <translation>Vous le trouverez ici :
%1</translation>
    </message>
    <message id="CopyPathButtonTitle">
        <source>Copy Path</source>
        <translation>Copier le chemin</translation>
    </message>
    <message id="NoBrowserTitle">
        <source>No web browser could open the page.</source>
        <translation>Aucun navigateur web n’a pu ouvrir la page.</translation>
    </message>
    <message id="NoBrowserMsg">
        <source>Its address is:
%1</source>
        <translation>Son adresse est :
%1</translation>
    </message>
    <message id="CopyAddressButtonTitle">
        <source>Copy Address</source>
        <translation>Copier l’adresse</translation>
    </message>
    <message id="ManualWithoutBrowserNote">
        <source>No web browser could open the manual, so it is shown here. The file is:
%1</source>
        <translation>Aucun navigateur web n’a pu ouvrir le manuel, il est donc affiché ici. Le fichier est :
%1</translation>
    </message>
    <message id="ManualMissingTitle">
        <source>The user manual is not installed.</source>
        <translation>Le manuel d’utilisation n’est pas installé.</translation>
    </message>
    <message id="ManualMissingMsg">
        <source>It was looked for at:
%1</source>
        <translation>Il a été cherché ici :
%1</translation>
    </message>
    <message id="AboutText">
        <source>&lt;h3&gt;Kestrane %1&lt;/h3&gt;&lt;p&gt;Batch image resizer.&lt;/p&gt;&lt;p&gt;Resizes many photos at once, safely: every copy is written completely or not at all, and your originals are never changed unless you ask for it.&lt;/p&gt;&lt;p&gt;Licensed under the GNU General Public License, version 3 or later.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Kestrane %1&lt;/h3&gt;&lt;p&gt;Redimensionnement d’images par lots.&lt;/p&gt;&lt;p&gt;Redimensionne de nombreuses photos à la fois, en toute sécurité : chaque copie est écrite entièrement ou pas du tout, et vos originaux ne sont jamais modifiés sans que vous le demandiez.&lt;/p&gt;&lt;p&gt;Sous licence GNU General Public License, version 3 ou ultérieure.&lt;/p&gt;</translation>
    </message>
    <message id="ManualWindowTitle">
        <source>Kestrane User Manual</source>
        <translation>Manuel d’utilisation de Kestrane</translation>
    </message>
    <message id="PresetsDialogTitle">
        <source>Resize Presets</source>
        <translation>Préréglages de taille</translation>
    </message>
    <message id="PresetsDialogExplanation">
        <source>Save the current resize settings as a preset, or remove a saved one.</source>
        <translation>Enregistrez les réglages de redimensionnement actuels comme préréglage, ou supprimez un préréglage enregistré.</translation>
    </message>
    <message id="PresetsDialogNameLabel">
        <source>Preset &amp;name:</source>
        <translation>&amp;Nom du préréglage :</translation>
    </message>
    <message id="PresetsDialogSaveButton">
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message id="RemoveButtonTitle">
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message id="PreviewOriginalCaption">
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message id="PreviewResultCaption">
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
    <message id="PreviewResultButton">
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
    <message id="PreviewOriginalButton">
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message id="PreviewBothButton">
        <source>Both</source>
        <translation>Les deux</translation>
    </message>
    <message id="PreviewFieldWidth">
        <source>width</source>
        <translation>largeur</translation>
    </message>
    <message id="PreviewFieldHeight">
        <source>height</source>
        <translation>hauteur</translation>
    </message>
    <message id="PreviewFieldResolution">
        <source>resolution</source>
        <translation>résolution</translation>
    </message>
    <message id="PreviewInvalidOption">
        <source>The %1 is not valid: a run would ask for another value.</source>
        <translation>La %1 n’est pas valide : un traitement demanderait une autre valeur.</translation>
    </message>
    <message id="PreviewRendering">
        <source>Rendering…</source>
        <translation>Calcul en cours…</translation>
    </message>
    <message id="PreviewNotSelected">
        <source>not in the selection</source>
        <translation>pas dans la sélection</translation>
    </message>
    <message id="PreviewFolderChosenAtRun">
        <source>(folder chosen at the run)/%1</source>
        <translation>(dossier choisi au lancement)/%1</translation>
    </message>
    <message id="PreviewRunPosition">
        <source>file %1 of %2</source>
        <translation>fichier %1 sur %2</translation>
    </message>
    <message id="PreviewReplacesSource">
        <source>replaces its own source file</source>
        <translation>remplace son propre fichier source</translation>
    </message>
    <message id="PreviewSameFile" numerus="yes">
        <source>%n other file(s) write the same file: %1</source>
        <translation>
            <numerusform>%n autre fichier écrit le même fichier : %1</numerusform>
            <numerusform>%n autres fichiers écrivent le même fichier : %1</numerusform>
        </translation>
    </message>
    <message id="PreviewResizeTitle">
        <source>Resize:</source>
        <translation>Redimensionner :</translation>
    </message>
    <message id="PreviewResizeAllTitle">
        <source>Resize All:</source>
        <translation>Tout redimensionner :</translation>
    </message>
    <message id="PreviewFailed">
        <source>This file cannot be resized: %1</source>
        <translation>Ce fichier ne peut pas être redimensionné : %1</translation>
    </message>
    <message id="PreviewPixelSize">
        <source>%1 × %2 pixels</source>
        <translation>%1 × %2 pixels</translation>
    </message>
    <message id="PreviewResolution">
        <source>%1 dpi</source>
        <translation>%1 ppp</translation>
    </message>
    <message id="PreviewFileSize">
        <source>%1 when written</source>
        <translation>Taille du fichier : %1</translation>
    </message>
    <message id="PreviewFileSizeBytes">
        <source>%1 bytes</source>
        <translation>%1 octets</translation>
    </message>
    <message id="PreviewNotShown">
        <source>The output is written, but cannot be shown here: %1</source>
        <translation>Le résultat est écrit, mais ne peut pas être affiché ici : %1</translation>
    </message>
    <message id="PreviewNoSelection">
        <source>Select a photo to see how it will be written.</source>
        <translation>Sélectionnez une photo pour voir comment elle sera écrite.</translation>
    </message>
    <message id="ResizingDone">
        <source>%1 of %2 done</source>
        <translation>%1 sur %2 terminées</translation>
    </message>
    <message id="Resizing">
        <source>%1 of %2 done, resizing %3</source>
        <translation>%1 sur %2 terminées, redimensionnement de %3</translation>
    </message>
    <message id="Adding" numerus="yes">
        <source>Added %Ln image(s) of %1</source>
        <translation>
            <numerusform>%Ln image ajoutée sur %1</numerusform>
            <numerusform>%Ln images ajoutées sur %1</numerusform>
        </translation>
    </message>
    <message id="ResizeOptionsUnitPercent">
        <source>Percent</source>
        <translation>Pourcentage</translation>
    </message>
    <message id="ResizeOptionsUnitPixels">
        <source>Pixels</source>
        <translation>Pixels</translation>
    </message>
    <message id="ResizeOptionsUnitInches">
        <source>Inches</source>
        <translation>Pouces</translation>
    </message>
    <message id="ResizeOptionsUnitCentimetres">
        <source>cm</source>
        <translation>cm</translation>
    </message>
    <message id="ResizeOptionsUnitMillimetres">
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message id="ResizeOptionsUnitPoints">
        <source>Points</source>
        <translation>Points</translation>
    </message>
    <message id="ResizeOptionsFormatSameAsSource">
        <source>Same as Source</source>
        <translation>Comme la source</translation>
    </message>
    <message id="ResizeOptionsLockedToolTip">
        <source>The image keeps its proportions with this scale option</source>
        <translation>Avec cet ajustement, l’image garde ses proportions</translation>
    </message>
    <message id="ResizeOptionsLockedName">
        <source>Proportions kept</source>
        <translation>Proportions conservées</translation>
    </message>
    <message id="ResizeOptionsUnlockedToolTip">
        <source>Width and height apply independently with this scale option: the image may be stretched or cut</source>
        <translation>Avec cet ajustement, la largeur et la hauteur s’appliquent séparément : l’image peut être étirée ou rognée</translation>
    </message>
    <message id="ResizeOptionsUnlockedName">
        <source>Proportions not kept</source>
        <translation>Proportions non conservées</translation>
    </message>
    <message id="ResizeOptionsScaleLabel">
        <source>&amp;Scale:</source>
        <translation>&amp;Ajustement :</translation>
    </message>
    <message id="ResizeOptionsSizeLabel">
        <source>Si&amp;ze:</source>
        <translation>&amp;Taille :</translation>
    </message>
    <message id="ResizeOptionsWidthLabel">
        <source>&amp;Width:</source>
        <translation>&amp;Largeur :</translation>
    </message>
    <message id="ResizeOptionsHeightLabel">
        <source>&amp;Height:</source>
        <translation>&amp;Hauteur :</translation>
    </message>
    <message id="ResizeOptionsEditPresetsButton">
        <source>Edit &amp;Presets…</source>
        <translation>Modifier les &amp;préréglages…</translation>
    </message>
    <message id="ResizeOptionsUnitName">
        <source>Unit</source>
        <translation>Unité</translation>
    </message>
    <message id="ResizeOptionsResampleBox">
        <source>&amp;Resample image</source>
        <translation>&amp;Rééchantillonner l’image</translation>
    </message>
    <message id="ResizeOptionsUpsampleBox">
        <source>Allow &amp;enlarging</source>
        <translation>Autoriser l’agra&amp;ndissement</translation>
    </message>
    <message id="ResizeOptionsSharpenBox">
        <source>Sharpe&amp;n</source>
        <translation>Accent&amp;uer la netteté</translation>
    </message>
    <message id="ResizeOptionsResolutionBox">
        <source>Reso&amp;lution:</source>
        <translation>Résolut&amp;ion :</translation>
    </message>
    <message id="ResizeOptionsResolutionUnit">
        <source>pixels/inch</source>
        <translation>pixels/pouce</translation>
    </message>
    <message id="ResizeOptionsFormatLabel">
        <source>Forma&amp;t:</source>
        <translation>&amp;Format :</translation>
    </message>
    <message id="ResizeOptionsQualityLow">
        <source>Low</source>
        <translation>Faible</translation>
    </message>
    <message id="ResizeOptionsQualityMedium">
        <source>Medium</source>
        <translation>Moyenne</translation>
    </message>
    <message id="ResizeOptionsQualityBest">
        <source>Best</source>
        <translation>Maximale</translation>
    </message>
    <message id="ApplicationDescription">
        <source>Resizes many images at once.</source>
        <translation>Redimensionne de nombreuses images à la fois.</translation>
    </message>
    <message id="FilesArgumentDescription">
        <source>Images and folders to add to the list.</source>
        <translation>Images et dossiers à ajouter à la liste.</translation>
    </message>
    <message id="overwriteExistinFileConfirmTitle">
        <source>Overwrite existing files?</source>
        <translation>Écraser les fichiers existants ?</translation>
    </message>
    <message id="overwriteExistinFileConfirmMsg">
        <source>A converted image will replace any file of the same name in its destination folder, including its own source image. Replaced files are moved to the Trash.</source>
        <translation>Une image convertie remplacera tout fichier du même nom dans son dossier de destination, y compris sa propre image source. Les fichiers remplacés sont déplacés vers la Corbeille.</translation>
    </message>
    <message id="RenameOptionTitle">
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message id="RenameOptionTitleFormat">
        <source> (example: %1)</source>
        <translation> (exemple : %1)</translation>
    </message>
    <message id="JPEGImageQuality">
        <source>Quality: %1%</source>
        <translation>Qualité : %1 %</translation>
    </message>
    <message id="EmptyPresetAlertTitle">
        <source>Please enter a name for the preset.</source>
        <translation>Veuillez saisir un nom pour le préréglage.</translation>
    </message>
    <message id="DefaultPresetAlertTitle">
        <source>“%1” is the name of a built-in size. Please choose another name for the preset.</source>
        <translation>« %1 » est le nom d’une taille prédéfinie. Veuillez choisir un autre nom pour le préréglage.</translation>
    </message>
    <message id="PresetExistAlertMsg">
        <source>A preset named “%1” already exists. Do you want to replace it?</source>
        <translation>Un préréglage nommé « %1 » existe déjà. Voulez-vous le remplacer ?</translation>
    </message>
    <message id="ReplaceButtonTitle">
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message id="NoTitle">
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message id="PresetNotExistAlertMsg">
        <source>There is no saved preset named “%1”.</source>
        <translation>Il n’existe aucun préréglage enregistré nommé « %1 ».</translation>
    </message>
    <message id="RemoveExistPresetAlertMsg">
        <source>Do you want to remove the preset “%1”?</source>
        <translation>Voulez-vous supprimer le préréglage « %1 » ?</translation>
    </message>
    <message id="SettingsNotSavedTitle">
        <source>Your settings could not be saved</source>
        <translation>Vos réglages n’ont pas pu être enregistrés</translation>
    </message>
    <message id="SettingsNotSavedMessage">
        <source>They apply until Kestrane ends, but its next start would not find them. Kestrane tries again after each change.

%1</source>
        <translation>Ils s’appliquent jusqu’à la fermeture de Kestrane, mais le prochain démarrage ne les retrouverait pas. Kestrane réessaie après chaque modification.

%1</translation>
    </message>
    <message id="AddingFound" numerus="yes">
        <source>%Ln item(s) found</source>
        <translation>
            <numerusform>%Ln élément trouvé</numerusform>
            <numerusform>%Ln éléments trouvés</numerusform>
        </translation>
    </message>
    <message id="ResizeOptionsScaleFitWidth">
        <source>Fit to Width</source>
        <translation>Ajuster à la largeur</translation>
    </message>
    <message id="ResizeOptionsScaleFitHeight">
        <source>Fit to Height</source>
        <translation>Ajuster à la hauteur</translation>
    </message>
    <message id="ResizeOptionsScaleFitRectangle">
        <source>Fit to Rectangle</source>
        <translation>Ajuster au rectangle</translation>
    </message>
    <message id="ResizeOptionsScaleCrop">
        <source>Crop to Rectangle</source>
        <translation>Rogner au rectangle</translation>
    </message>
    <message id="ResizeOptionsScaleStretch">
        <source>Stretch to Fill Rectangle</source>
        <translation>Étirer pour remplir le rectangle</translation>
    </message>
    <message id="ResizeOptionsScaleCover">
        <source>Fill Rectangle</source>
        <translation>Remplir le rectangle</translation>
    </message>
    <message id="ResizeOptionsScaleCoverCrop">
        <source>Fill and Crop to Rectangle</source>
        <translation>Remplir et rogner au rectangle</translation>
    </message>
    <message id="ResizeOptionsSizeCustom">
        <source>Custom</source>
        <translation>Personnalisée</translation>
    </message>
    <message id="RenameKeepOriginalName">
        <source>Keep original name</source>
        <translation>Conserver le nom d’origine</translation>
    </message>
    <message id="RenameNewName">
        <source>New name</source>
        <translation>Nouveau nom</translation>
    </message>
    <message id="RenamePrefixSuffix">
        <source>Add prefix and suffix</source>
        <translation>Ajouter un préfixe et un suffixe</translation>
    </message>
    <message id="RenameNameLabel">
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message id="RenameSuffixLabel">
        <source>Suffix:</source>
        <translation>Suffixe :</translation>
    </message>
    <message id="RenameNumberLabel">
        <source>Number:</source>
        <translation>Numéro :</translation>
    </message>
    <message id="RenameNumberBefore">
        <source>Before name</source>
        <translation>Avant le nom</translation>
    </message>
    <message id="RenameNumberNone">
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message id="RenameNumberAfter">
        <source>After name</source>
        <translation>Après le nom</translation>
    </message>
    <message id="RenameLeadingZerosLabel">
        <source>Leading zeros:</source>
        <translation>Zéros en tête :</translation>
    </message>
    <message id="RenameStartAtLabel">
        <source>Start at:</source>
        <translation>Commencer à :</translation>
    </message>
    <message id="RenameNewNamePlaceholder">
        <source>Type new filename</source>
        <translation>Saisissez le nouveau nom de fichier</translation>
    </message>
    <message id="RenamePrefixPlaceholder">
        <source>Add prefix to filename</source>
        <translation>Préfixe à ajouter au nom de fichier</translation>
    </message>
    <message id="RenameSuffixPlaceholder">
        <source>Add suffix to filename</source>
        <translation>Suffixe à ajouter au nom de fichier</translation>
    </message>
    <message id="ResizeOptionsAutoPlaceholder">
        <source>Auto</source>
        <translation>Automatique</translation>
    </message>
    <message id="PresetNameUnitPercent">
        <source>percent</source>
        <translation>pour cent</translation>
    </message>
    <message id="PresetNameUnitPixels">
        <source>pixels</source>
        <translation>pixels</translation>
    </message>
    <message id="PresetNameUnitInches">
        <source>inches</source>
        <translation>pouces</translation>
    </message>
    <message id="PresetNameUnitCentimetres">
        <source>cm</source>
        <translation>cm</translation>
    </message>
    <message id="PresetNameUnitMillimetres">
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message id="PresetNameUnitPoints">
        <source>points</source>
        <translation>points</translation>
    </message>
    <message id="PresetNameNew">
        <source>%1 New %2</source>
        <translation>%1 Nouveau %2</translation>
    </message>
</context>
</TS>
