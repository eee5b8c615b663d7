<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name></name>
    <message id="InvalidValueTitle">
        <source>“%1” is not a valid size.</source>
        <translation>„%1“ ist keine gültige Größe.</translation>
    </message>
    <message id="InvalidValueMsg">
        <source>Enter a number greater than zero, or choose Discard to empty the field.</source>
        <translation>Geben Sie eine Zahl größer als null ein, oder wählen Sie „Verwerfen“, um das Feld zu leeren.</translation>
    </message>
    <message id="InvalidResolutionValueTitle">
        <source>%1 dots per inch is not a valid resolution.</source>
        <translation>%1 Punkte pro Zoll ist keine gültige Auflösung.</translation>
    </message>
    <message id="InvalidResolutionValueMsg">
        <source>Enter a resolution from 1 to 3000 dots per inch.</source>
        <translation>Geben Sie eine Auflösung von 1 bis 3000 Punkten pro Zoll ein.</translation>
    </message>
    <message id="OkButtonString">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="DiscardButtonTitle">
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message id="DestinationDropBoxText">
        <source>Drop a folder here to make it the destination</source>
        <translation>Ziehen Sie einen Ordner hierher, um ihn zum Zielordner zu machen</translation>
    </message>
    <message id="DestinationFolderLabel">
        <source>Destination folder:</source>
        <translation>Zielordner:</translation>
    </message>
    <message id="DestinationFolderPlaceholder">
        <source>No folder chosen</source>
        <translation>Kein Ordner gewählt</translation>
    </message>
    <message id="ChooseDestinationButton">
        <source>Choose…</source>
        <translation>Wählen…</translation>
    </message>
    <message id="OpenDestinationButton">
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message id="UseAsDestinationFolderTitle">
        <source>Use as destination folder without asking</source>
        <translation>Ohne Nachfrage als Zielordner verwenden</translation>
    </message>
    <message id="AddRecursivelyCheckBoxTitle">
        <source>Add images in &amp;sub-folders when adding a folder</source>
        <translation>Beim Hinzufügen eines Ordners auch Bilder in &amp;Unterordnern hinzufügen</translation>
    </message>
    <message id="MaintainDirectoryCheckBoxTitle">
        <source>Keep the folder &amp;tree below the destination</source>
        <translation>Ordner&amp;struktur unterhalb des Zielordners beibehalten</translation>
    </message>
    <message id="MaintainDirectoryCheckBoxToolTip">
        <source>When a folder is converted, each image goes into the same sub-folder below the destination as below the folder that was added.</source>
        <translation>Wird ein Ordner umgewandelt, landet jedes Bild im selben Unterordner unterhalb des Zielordners wie unterhalb des hinzugefügten Ordners.</translation>
    </message>
    <message id="OverwriteExistingCheckBoxTitle">
        <source>&amp;Replace files that already exist</source>
        <translation>Vorhandene Dateien &amp;ersetzen</translation>
    </message>
    <message id="OverwriteExistingCheckBoxToolTip">
        <source>A converted image replaces a file of the same name instead of getting a new name. Replaced files go to the Trash; Edit, Undo Last Run puts them back.</source>
        <translation>Ein umgewandeltes Bild ersetzt eine gleichnamige Datei, statt einen neuen Namen zu bekommen. Ersetzte Dateien kommen in den Papierkorb; „Bearbeiten“ &gt; „Letzten Durchgang rückgängig machen“ legt sie zurück.</translation>
    </message>
    <message id="MetadataKeepAllItem">
        <source>Keep all</source>
        <translation>Alle behalten</translation>
    </message>
    <message id="MetadataRemovePersonalItem">
        <source>Remove location and personal data</source>
        <translation>Ort und persönliche Daten entfernen</translation>
    </message>
    <message id="MetadataRemoveAllItem">
        <source>Remove all</source>
        <translation>Alle entfernen</translation>
    </message>
    <message id="MetadataRemovePersonalToolTip">
        <source>Location and personal data: GPS, camera and lens serial numbers, the camera maker&apos;s notes, owner, artist and creator names, places in XMP and IPTC. Dates, exposure, camera and lens model, copyright and the colour profile stay.</source>
        <translation>Ort und persönliche Daten: GPS, Seriennummern von Kamera und Objektiv, die Herstellernotizen der Kamera, Namen von Besitzer, Künstler und Urheber, Orte in XMP und IPTC. Datumsangaben, Belichtung, Kamera- und Objektivmodell, Copyright und das Farbprofil bleiben erhalten.</translation>
    </message>
    <message id="MetadataRemoveAllToolTip">
        <source>The colour profile is always kept.</source>
        <translation>Das Farbprofil bleibt immer erhalten.</translation>
    </message>
    <message id="MetadataComboBoxTitle">
        <source>&amp;Metadata (EXIF, IPTC, XMP):</source>
        <translation>&amp;Metadaten (EXIF, IPTC, XMP):</translation>
    </message>
    <message id="PreserveCreationDateCheckBoxTitle">
        <source>Keep the &amp;creation date</source>
        <translation>Erstellungs&amp;datum beibehalten</translation>
    </message>
    <message id="PreserveCreationDateCheckBoxToolTip">
        <source>Linux cannot set a file&apos;s creation date, so the converted image is given its source&apos;s modification date instead, when the box below is on too.</source>
        <translation>Linux kann das Erstellungsdatum einer Datei nicht setzen; das umgewandelte Bild erhält stattdessen das Änderungsdatum des Originals, wenn das Feld darunter ebenfalls eingeschaltet ist.</translation>
    </message>
    <message id="PreserveModificationDateCheckBoxTitle">
        <source>Keep the mo&amp;dification date</source>
        <translation>Ä&amp;nderungsdatum beibehalten</translation>
    </message>
    <message id="PreserveModificationDateCheckBoxToolTip">
        <source>Gives each converted image its source&apos;s modification date. Available while “Keep the creation date” is on.</source>
        <translation>Gibt jedem umgewandelten Bild das Änderungsdatum seines Originals. Verfügbar, solange „Erstellungsdatum beibehalten“ eingeschaltet ist.</translation>
    </message>
    <message id="SkipUnchangedCheckBoxTitle">
        <source>Copy images that already &amp;fit unchanged</source>
        <translation>Bilder, die bereits &amp;passen, unverändert kopieren</translation>
    </message>
    <message id="SkipUnchangedCheckBoxToolTip">
        <source>An image that already has the size, format and resolution to be written, stands upright and has no metadata to remove is copied as it is instead of being encoded again.</source>
        <translation>Ein Bild, das bereits die zu schreibende Größe, das Format und die Auflösung hat, aufrecht steht und keine zu entfernenden Metadaten enthält, wird unverändert kopiert, statt neu kodiert zu werden.</translation>
    </message>
    <message id="NeverLargerCheckBoxTitle">
        <source>&amp;Never write a file larger than its source</source>
        <translation>Nie eine größere Datei als das &amp;Original schreiben</translation>
    </message>
    <message id="NeverLargerCheckBoxToolTip">
        <source>When a converted image would be larger than its source of the same format, the source itself is written instead: that file is the source, unresized.</source>
        <translation>Wäre ein umgewandeltes Bild größer als sein Original im selben Format, wird stattdessen das Original selbst geschrieben: diese Datei ist das Original, ohne Größenänderung.</translation>
    </message>
    <message id="MaxFileSizePlaceholder">
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message id="MaxFileSizeToolTip">
        <source>The largest file to write, such as 500k or 2M (1024 bytes a k) or 500kB or 1.5MB (1000 bytes a k); empty for no limit. JPEG and WebP files take the highest quality, up to the quality slider&apos;s, whose file fits; a file that does not fit fails, with the reason.</source>
        <translation>Die größte zu schreibende Datei, etwa 500k oder 2M (1024 Byte je k) oder 500kB oder 1,5MB (1000 Byte je k); leer für keine Grenze. JPEG- und WebP-Dateien erhalten die höchste Qualität (bis zu der des Qualitätsreglers), mit der die Datei passt; eine Datei, die nicht passt, schlägt fehl, mit dem Grund.</translation>
    </message>
    <message id="ShrinkToFitCheckBoxTitle">
        <source>Reduce images that do not fit &amp;until they do</source>
        <translation>Bilder, die nicht passen, ver&amp;kleinern, bis sie passen</translation>
    </message>
    <message id="MaxFileSizeLabel">
        <source>Largest file si&amp;ze:</source>
        <translation>Maximale Datei&amp;größe:</translation>
    </message>
    <message id="ImageColumnTitle">
        <source>Image</source>
        <translation>Bild</translation>
    </message>
    <message id="SizeColumnTitle">
        <source>Size (pixels)</source>
        <translation>Größe (Pixel)</translation>
    </message>
    <message id="ResizeStatusMessage1">
        <source>“%1” was resized.</source>
        <translation>Die Größe von „%1“ wurde geändert.</translation>
    </message>
    <message id="ResizeStatusMessage" numerus="yes">
        <source>%Ln image(s) resized.</source>
        <translation>
            <numerusform>Die Größe von %Ln Bild wurde geändert.</numerusform>
            <numerusform>Die Größe von %Ln Bildern wurde geändert.</numerusform>
        </translation>
    </message>
    <message id="ResizeUnchangedMessage">
        <source>Copied unchanged, as they already were what was asked for: %1.</source>
        <translation>Unverändert kopiert, da sie bereits dem Gewünschten entsprachen: %1.</translation>
    </message>
    <message id="ResizeSourceSmallerMessage">
        <source>Written as their originals, unresized, as resizing made them larger: %1.</source>
        <translation>Als ihre Originale geschrieben, ohne Größenänderung, da die Größenänderung sie größer gemacht hätte: %1.</translation>
    </message>
    <message id="ResizeFailedMessage" numerus="yes">
        <source>%Ln image(s) could not be resized:</source>
        <translation>
            <numerusform>Die Größe von %Ln Bild konnte nicht geändert werden:</numerusform>
            <numerusform>Die Größe von %Ln Bildern konnte nicht geändert werden:</numerusform>
        </translation>
    </message>
    <message id="ResizeFailedFileLine">
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message id="ResizeFailedMoreLine">
        <source>… and %1 more.</source>
        <translation>… und %1 weitere.</translation>
    </message>
    <message id="ResizeCancelledMessage" numerus="yes">
        <source>Resizing stopped: %L1 of %Ln image(s) resized.</source>
        <translation>
            <numerusform>Größenänderung angehalten: %L1 von %Ln Bild bearbeitet.</numerusform>
            <numerusform>Größenänderung angehalten: %L1 von %Ln Bildern bearbeitet.</numerusform>
        </translation>
    </message>
    <message id="ResizeNotBegunMessage" numerus="yes">
        <source>%Ln image(s) not begun:</source>
        <translation>
            <numerusform>%Ln Bild nicht begonnen:</numerusform>
            <numerusform>%Ln Bilder nicht begonnen:</numerusform>
        </translation>
    </message>
    <message id="ResizeDemoAppTitle">
        <source>Kestrane</source>
        <translation>Kestrane</translation>
    </message>
    <message id="AddToolbarTitle">
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message id="AddToolbarToolTip">
        <source>Add images to the list; the arrow adds a folder</source>
        <translation>Bilder zur Liste hinzufügen; der Pfeil fügt einen Ordner hinzu</translation>
    </message>
    <message id="RemoveToolbarTitle">
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message id="RemoveToolbarToolTip">
        <source>Remove the selected images from the list</source>
        <translation>Die ausgewählten Bilder aus der Liste entfernen</translation>
    </message>
    <message id="RemoveAllToolbarTitle">
        <source>Remove All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message id="RemoveAllToolbarToolTip">
        <source>Empty the list</source>
        <translation>Die Liste leeren</translation>
    </message>
    <message id="ConvertToolbarTitle">
        <source>Resize</source>
        <translation>Größe ändern</translation>
    </message>
    <message id="ConvertToolbarToolTip">
        <source>Resize the selected images</source>
        <translation>Die Größe der ausgewählten Bilder ändern</translation>
    </message>
    <message id="ConvertAllToolbarTitle">
        <source>Resize All</source>
        <translation>Alle Größen ändern</translation>
    </message>
    <message id="ConvertAllToolbarToolTip">
        <source>Resize every image in the list</source>
        <translation>Die Größe aller Bilder der Liste ändern</translation>
    </message>
    <message id="PreferencesToolbarTitle">
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message id="RateToolbarTitle">
        <source>Rate</source>
        <translation>Bewerten</translation>
    </message>
    <message id="HelpToolbarTitle">
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message id="AddFilesMenuTitle">
        <source>&amp;Add Files…</source>
        <translation>Dateien &amp;hinzufügen…</translation>
    </message>
    <message id="AddFolderMenuTitle">
        <source>Add F&amp;older…</source>
        <translation>&amp;Ordner hinzufügen…</translation>
    </message>
    <message id="SelectDestinationMenuTitle">
        <source>Choose &amp;Destination Folder…</source>
        <translation>&amp;Zielordner wählen…</translation>
    </message>
    <message id="OpenDestinationMenuTitle">
        <source>&amp;Open Destination Folder</source>
        <translation>Zielordner ö&amp;ffnen</translation>
    </message>
    <message id="ConvertMenuTitle">
        <source>&amp;Resize Selected</source>
        <translation>Größe der &amp;Auswahl ändern</translation>
    </message>
    <message id="ConvertAllMenuTitle">
        <source>Resize &amp;All</source>
        <translation>Größe a&amp;ller Bilder ändern</translation>
    </message>
    <message id="ResizeQuitMenuTitle">
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message id="RemoveMenuTitle">
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message id="RemoveAllMenuTitle">
        <source>Remove A&amp;ll</source>
        <translation>Alle en&amp;tfernen</translation>
    </message>
    <message id="SelectAllMenuTitle">
        <source>Select &amp;All</source>
        <translation>Alles a&amp;uswählen</translation>
    </message>
    <message id="UndoLastRunMenuTitle">
        <source>&amp;Undo Last Run…</source>
        <translation>Letzten Durchgang &amp;rückgängig machen…</translation>
    </message>
    <message id="ShowInFileManagerMenuTitle">
        <source>&amp;Show in File Manager</source>
        <translation>In der Datei&amp;verwaltung zeigen</translation>
    </message>
    <message id="PreferencesMenuTitle">
        <source>&amp;Preferences…</source>
        <translation>Ein&amp;stellungen…</translation>
    </message>
    <message id="ResizeHelpMenuTitle">
        <source>Kestrane &amp;Help</source>
        <translation>&amp;Kestrane-Hilfe</translation>
    </message>
    <message id="ContactSupportMenuTitle">
        <source>Contact &amp;Support…</source>
        <translation>&amp;Support kontaktieren…</translation>
    </message>
    <message id="RateMenuTitle">
        <source>&amp;Rate Kestrane…</source>
        <translation>Kestrane &amp;bewerten…</translation>
    </message>
    <message id="ResizeAboutMenuTitle">
        <source>&amp;About Kestrane</source>
        <translation>&amp;Über Kestrane</translation>
    </message>
    <message id="SizesMenuNoPresets">
        <source>No presets (save one in the Size menu)</source>
        <translation>Keine Vorgaben (speichern Sie eine über das Größenmenü)</translation>
    </message>
    <message id="FileMenuTitle">
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message id="EditMenuTitle">
        <source>&amp;Edit</source>
        <translation>B&amp;earbeiten</translation>
    </message>
    <message id="SizesMenuTitle">
        <source>&amp;Sizes</source>
        <translation>&amp;Größen</translation>
    </message>
    <message id="HelpMenuTitle">
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message id="MainToolbarTitle">
        <source>Main toolbar</source>
        <translation>Hauptwerkzeugleiste</translation>
    </message>
    <message id="EmptyListPlaceholder">
        <source>Drop photos and folders here, or choose Add</source>
        <translation>Legen Sie Fotos und Ordner hier ab, oder wählen Sie „Hinzufügen“</translation>
    </message>
    <message id="ResizeBoxTitle">
        <source>Resize</source>
        <translation>Größe ändern</translation>
    </message>
    <message id="TotalImageStringNone">
        <source>No images</source>
        <translation>Keine Bilder</translation>
    </message>
    <message id="TotalImageString" numerus="yes">
        <source>%Ln image(s)</source>
        <translation>
            <numerusform>%Ln Bild</numerusform>
            <numerusform>%Ln Bilder</numerusform>
        </translation>
    </message>
    <message id="OpenDialogTitle">
        <source>Add Images</source>
        <translation>Bilder hinzufügen</translation>
    </message>
    <message id="AddFolderDialogTitle">
        <source>Add a Folder of Images</source>
        <translation>Einen Bilderordner hinzufügen</translation>
    </message>
    <message id="OpenDialogButton">
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message id="AddFailedMessage">
        <source>Some files or folders could not be read; their images were not added.</source>
        <translation>Einige Dateien oder Ordner konnten nicht gelesen werden; ihre Bilder wurden nicht hinzugefügt.</translation>
    </message>
    <message id="RevealMissingFileTitle">
        <source>“%1” is no longer there.</source>
        <translation>„%1“ ist nicht mehr vorhanden.</translation>
    </message>
    <message id="RevealMissingFileMsg">
        <source>It was moved, renamed or deleted since it was added. It was in:
%1</source>
        <translation>Die Datei wurde seit dem Hinzufügen verschoben, umbenannt oder gelöscht. Sie lag in:
%1</translation>
    </message>
    <message id="OpenDestinationDialogTitle">
        <source>Choose a Destination Folder</source>
        <translation>Zielordner wählen</translation>
    </message>
    <message id="ResizeButtonTitle">
        <source>Resize</source>
        <translation>Größe ändern</translation>
    </message>
    <message id="Resize Completed">
        <source>Resizing finished</source>
        <translation>Größenänderung abgeschlossen</translation>
    </message>
    <message id="DoNotShowAlertCheckBoxTitle">
        <source>Do not show this message again</source>
        <translation>Diese Meldung nicht mehr anzeigen</translation>
    </message>
    <message id="OpenDestinationTitle">
        <source>Open Destination Folder</source>
        <translation>Zielordner öffnen</translation>
    </message>
    <message id="ResizeStoppedNotificationTitle">
        <source>Resizing stopped</source>
        <translation>Größenänderung angehalten</translation>
    </message>
    <message id="UndoFileCount" numerus="yes">
        <source>%Ln file(s)</source>
        <translation>
            <numerusform>%Ln Datei</numerusform>
            <numerusform>%Ln Dateien</numerusform>
        </translation>
    </message>
    <message id="UndoLastRunConfirmTitle">
        <source>Undo the last run?</source>
        <translation>Letzten Durchgang rückgängig machen?</translation>
    </message>
    <message id="UndoLastRunConfirmMessage">
        <source>%1 written by the run will be removed, and %2 that it replaced will be put back from the Trash. Files changed since the run are left alone.</source>
        <translation>Die vom Durchgang geschriebenen Dateien (%1) werden entfernt, und die von ihm ersetzten (%2) werden aus dem Papierkorb zurückgelegt. Seitdem geänderte Dateien bleiben unberührt.</translation>
    </message>
    <message id="UndoButtonTitle">
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message id="DiscardButtonTitle1">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message id="UndoFailedTitle">
        <source>The last run cannot be undone</source>
        <translation>Der letzte Durchgang kann nicht rückgängig gemacht werden</translation>
    </message>
    <message id="UndoAlreadyDoneTitle">
        <source>The last run was already undone</source>
        <translation>Der letzte Durchgang wurde bereits rückgängig gemacht</translation>
    </message>
    <message id="UndoDoneTitle">
        <source>The last run was undone</source>
        <translation>Der letzte Durchgang wurde rückgängig gemacht</translation>
    </message>
    <message id="UndoPartlyDoneTitle">
        <source>The last run was partly undone</source>
        <translation>Der letzte Durchgang wurde teilweise rückgängig gemacht</translation>
    </message>
    <message id="PreferencesDialogTitle">
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message id="GeneralPreferencesBoxTitle">
        <source>Adding and resizing</source>
        <translation>Hinzufügen und Größe ändern</translation>
    </message>
    <message id="DestinationPreferencesBoxTitle">
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message id="DoNotShowAlertCheckBoxTitle1">
        <source>Do not show a message when resizing is finished</source>
        <translation>Keine Meldung anzeigen, wenn die Größenänderung abgeschlossen ist</translation>
    </message>
    <message id="OpenFolderDialogButton">
        <source>Choose</source>
        <translation>Wählen</translation>
    </message>
    <message id="NoDestinationFolderTitle">
        <source>No destination folder has been chosen yet.</source>
        <translation>Es wurde noch kein Zielordner gewählt.</translation>
    </message>
    <message id="NoDestinationFolderMsg">
        <source>Choose one in Preferences, or when you resize.</source>
        <translation>Wählen Sie einen in den Einstellungen oder beim Ändern der Größe.</translation>
    </message>
    <message id="DestinationUnusableTitle">
        <source>The images cannot be written into “%1”.</source>
        <translation>Die Bilder können nicht in „%1“ geschrieben werden.</translation>
    </message>
    <message id="DestinationUnusableMessage">
        <source>Nothing was written: %1.

Choose another folder for them, or cancel.</source>
        <translation>Es wurde nichts geschrieben: %1.

Wählen Sie einen anderen Ordner dafür, oder brechen Sie ab.</translation>
    </message>
    <message id="ChooseFolderButton">
        <source>Choose Folder…</source>
        <translation>Ordner wählen …</translation>
    </message>
    <message id="RenameRefusedTitle">
        <source>The images cannot be named this way.</source>
        <translation>Die Bilder können nicht so benannt werden.</translation>
    </message>
    <message id="RunRefusedMessage">
        <source>Nothing was written: %1.</source>
        <translation>Es wurde nichts geschrieben: %1.</translation>
    </message>
    <message id="RunRefusedTitle">
        <source>The images were not resized.</source>
        <translation>Die Größe der Bilder wurde nicht geändert.</translation>
    </message>
    <message id="FolderMissingTitle">
        <source>The folder “%1” is no longer there.</source>
        <translation>Der Ordner „%1“ ist nicht mehr vorhanden.</translation>
    </message>
    <message id="FolderMissingMsg">
        <source>It was moved, renamed or deleted. Its path was:
%1</source>
        <translation>Er wurde verschoben, umbenannt oder gelöscht. Sein Pfad war:
%1</translation>
    </message>
    <message id="NoFileManagerTitle">
        <source>No file manager could open the folder.</source>
        <translation>Keine Dateiverwaltung konnte den Ordner öffnen.</translation>
    </message>
    <message id="NoFileManagerMsg">
        <source>You can find it at:
%1</source>
        <translation>Sie finden ihn unter:
%1</translation>
    </message>
    <message id="CopyPathButtonTitle">
        <source>Copy Path</source>
        <translation>Pfad kopieren</translation>
    </message>
    <message id="NoBrowserTitle">
        <source>No web browser could open the page.</source>
        <translation>Kein Webbrowser konnte die Seite öffnen.</translation>
    </message>
    <message id="NoBrowserMsg">
        <source>Its address is:
%1</source>
        <translation>Ihre Adresse lautet:
%1</translation>
    </message>
    <message id="CopyAddressButtonTitle">
        <source>Copy Address</source>
        <translation>Adresse kopieren</translation>
    </message>
    <message id="ManualWithoutBrowserNote">
        <source>No web browser could open the manual, so it is shown here. The file is:
%1</source>
        <translation>Kein Webbrowser konnte das Handbuch öffnen, daher wird es hier angezeigt. Die Datei ist:
%1</translation>
    </message>
    <message id="ManualMissingTitle">
        <source>The user manual is not installed.</source>
        <translation>Das Benutzerhandbuch ist nicht installiert.</translation>
    </message>
    <message id="ManualMissingMsg">
        <source>It was looked for at:
%1</source>
        <translation>Es wurde gesucht unter:
%1</translation>
    </message>
    <message id="AboutText">
        <source>&lt;h3&gt;Kestrane %1&lt;/h3&gt;&lt;p&gt;Batch image resizer.&lt;/p&gt;&lt;p&gt;Resizes many photos at once, safely: every copy is written completely or not at all, and your originals are never changed unless you ask for it.&lt;/p&gt;&lt;p&gt;Licensed under the GNU General Public License, version 3 or later.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Kestrane %1&lt;/h3&gt;&lt;p&gt;Stapelweise Größenänderung von Bildern.&lt;/p&gt;&lt;p&gt;Ändert die Größe vieler Fotos auf einmal, sicher: Jede Kopie wird vollständig oder gar nicht geschrieben, und Ihre Originale werden nie verändert, außer Sie verlangen es.&lt;/p&gt;&lt;p&gt;Lizenziert unter der GNU General Public License, Version 3 oder später.&lt;/p&gt;</translation>
    </message>
    <message id="ManualWindowTitle">
        <source>Kestrane User Manual</source>
        <translation>Kestrane-Benutzerhandbuch</translation>
    </message>
    <message id="PresetsDialogTitle">
        <source>Resize Presets</source>
        <translation>Größenvorgaben</translation>
    </message>
    <message id="PresetsDialogExplanation">
        <source>Save the current resize settings as a preset, or remove a saved one.</source>
        <translation>Speichern Sie die aktuellen Einstellungen zur Größenänderung als Vorgabe, oder entfernen Sie eine gespeicherte.</translation>
    </message>
    <message id="PresetsDialogNameLabel">
        <source>Preset &amp;name:</source>
        <translation>&amp;Name der Vorgabe:</translation>
    </message>
    <message id="PresetsDialogSaveButton">
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message id="RemoveButtonTitle">
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message id="PreviewOriginalCaption">
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message id="PreviewResultCaption">
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message id="PreviewResultButton">
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message id="PreviewOriginalButton">
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message id="PreviewBothButton">
        <source>Both</source>
        <translation>Beide</translation>
    </message>
    <message id="PreviewFieldWidth">
        <source>width</source>
        <translation>Breite</translation>
    </message>
    <message id="PreviewFieldHeight">
        <source>height</source>
        <translation>Höhe</translation>
    </message>
    <message id="PreviewFieldResolution">
        <source>resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message id="PreviewInvalidOption">
        <source>The %1 is not valid: a run would ask for another value.</source>
        <translation>Die %1 ist ungültig: ein Durchgang würde nach einem anderen Wert fragen.</translation>
    </message>
    <message id="PreviewRendering">
        <source>Rendering…</source>
        <translation>Wird berechnet…</translation>
    </message>
    <message id="PreviewNotSelected">
        <source>not in the selection</source>
        <translation>nicht in der Auswahl</translation>
    </message>
    <message id="PreviewFolderChosenAtRun">
        <source>(folder chosen at the run)/%1</source>
        <translation>(beim Durchgang gewählter Ordner)/%1</translation>
    </message>
    <message id="PreviewRunPosition">
        <source>file %1 of %2</source>
        <translation>Datei %1 von %2</translation>
    </message>
    <message id="PreviewReplacesSource">
        <source>replaces its own source file</source>
        <translation>ersetzt seine eigene Originaldatei</translation>
    </message>
    <message id="PreviewSameFile" numerus="yes">
        <source>%n other file(s) write the same file: %1</source>
        <translation>
            <numerusform>%n andere Datei schreibt dieselbe Datei: %1</numerusform>
            <numerusform>%n andere Dateien schreiben dieselbe Datei: %1</numerusform>
        </translation>
    </message>
    <message id="PreviewResizeTitle">
        <source>Resize:</source>
        <translation>Größe ändern:</translation>
    </message>
    <message id="PreviewResizeAllTitle">
        <source>Resize All:</source>
        <translation>Alle Größen ändern:</translation>
    </message>
    <message id="PreviewFailed">
        <source>This file cannot be resized: %1</source>
        <translation>Die Größe dieser Datei kann nicht geändert werden: %1</translation>
    </message>
    <message id="PreviewPixelSize">
        <source>%1 × %2 pixels</source>
        <translation>%1 × %2 Pixel</translation>
    </message>
    <message id="PreviewResolution">
        <source>%1 dpi</source>
        <translation>%1 dpi</translation>
    </message>
    <message id="PreviewFileSize">
        <source>%1 when written</source>
        <translation>Dateigröße: %1</translation>
    </message>
    <message id="PreviewFileSizeBytes">
        <source>%1 bytes</source>
        <translation>%1 Byte</translation>
    </message>
    <message id="PreviewNotShown">
        <source>The output is written, but cannot be shown here: %1</source>
        <translation>Die Ausgabe wird geschrieben, kann hier aber nicht angezeigt werden: %1</translation>
    </message>
    <message id="PreviewNoSelection">
        <source>Select a photo to see how it will be written.</source>
        <translation>Wählen Sie ein Foto, um zu sehen, wie es geschrieben wird.</translation>
    </message>
    <message id="ResizingDone">
        <source>%1 of %2 done</source>
        <translation>%1 von %2 erledigt</translation>
    </message>
    <message id="Resizing">
        <source>%1 of %2 done, resizing %3</source>
        <translation>%1 von %2 erledigt, bearbeite %3</translation>
    </message>
    <message id="Adding" numerus="yes">
        <source>Added %Ln image(s) of %1</source>
        <translation>
            <numerusform>%Ln Bild von %1 hinzugefügt</numerusform>
            <numerusform>%Ln Bilder von %1 hinzugefügt</numerusform>
        </translation>
    </message>
    <message id="ResizeOptionsUnitPercent">
        <source>Percent</source>
        <translation>Prozent</translation>
    </message>
    <message id="ResizeOptionsUnitPixels">
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message id="ResizeOptionsUnitInches">
        <source>Inches</source>
        <translation>Zoll</translation>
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
        <translation>Punkt</translation>
    </message>
    <message id="ResizeOptionsFormatSameAsSource">
        <source>Same as Source</source>
        <translation>Wie Original</translation>
    </message>
    <message id="ResizeOptionsLockedToolTip">
        <source>The image keeps its proportions with this scale option</source>
        <translation>Mit dieser Skalierung behält das Bild seine Proportionen</translation>
    </message>
    <message id="ResizeOptionsLockedName">
        <source>Proportions kept</source>
        <translation>Proportionen beibehalten</translation>
    </message>
    <message id="ResizeOptionsUnlockedToolTip">
        <source>Width and height apply independently with this scale option: the image may be stretched or cut</source>
        <translation>Mit dieser Skalierung gelten Breite und Höhe unabhängig voneinander: das Bild kann verzerrt oder beschnitten werden</translation>
    </message>
    <message id="ResizeOptionsUnlockedName">
        <source>Proportions not kept</source>
        <translation>Proportionen nicht beibehalten</translation>
    </message>
    <message id="ResizeOptionsScaleLabel">
        <source>&amp;Scale:</source>
        <translation>&amp;Skalierung:</translation>
    </message>
    <message id="ResizeOptionsSizeLabel">
        <source>Si&amp;ze:</source>
        <translation>&amp;Größe:</translation>
    </message>
    <message id="ResizeOptionsWidthLabel">
        <source>&amp;Width:</source>
        <translation>&amp;Breite:</translation>
    </message>
    <message id="ResizeOptionsHeightLabel">
        <source>&amp;Height:</source>
        <translation>&amp;Höhe:</translation>
    </message>
    <message id="ResizeOptionsEditPresetsButton">
        <source>Edit &amp;Presets…</source>
        <translation>&amp;Vorgaben bearbeiten…</translation>
    </message>
    <message id="ResizeOptionsUnitName">
        <source>Unit</source>
        <translation>Einheit</translation>
    </message>
    <message id="ResizeOptionsResampleBox">
        <source>&amp;Resample image</source>
        <translation>Bild &amp;neu berechnen</translation>
    </message>
    <message id="ResizeOptionsUpsampleBox">
        <source>Allow &amp;enlarging</source>
        <translation>Vergrößern e&amp;rlauben</translation>
    </message>
    <message id="ResizeOptionsSharpenBox">
        <source>Sharpe&amp;n</source>
        <translation>Schär&amp;fen</translation>
    </message>
    <message id="ResizeOptionsResolutionBox">
        <source>Reso&amp;lution:</source>
        <translation>&amp;Auflösung:</translation>
    </message>
    <message id="ResizeOptionsResolutionUnit">
        <source>pixels/inch</source>
        <translation>Pixel/Zoll</translation>
    </message>
    <message id="ResizeOptionsFormatLabel">
        <source>Forma&amp;t:</source>
        <translation>For&amp;mat:</translation>
    </message>
    <message id="ResizeOptionsQualityLow">
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message id="ResizeOptionsQualityMedium">
        <source>Medium</source>
        <translation>Mittel</translation>
    </message>
    <message id="ResizeOptionsQualityBest">
        <source>Best</source>
        <translation>Beste</translation>
    </message>
    <message id="ApplicationDescription">
        <source>Resizes many images at once.</source>
        <translation>Ändert die Größe vieler Bilder auf einmal.</translation>
    </message>
    <message id="FilesArgumentDescription">
        <source>Images and folders to add to the list.</source>
        <translation>Bilder und Ordner, die zur Liste hinzugefügt werden.</translation>
    </message>
    <message id="overwriteExistinFileConfirmTitle">
        <source>Overwrite existing files?</source>
        <translation>Vorhandene Dateien überschreiben?</translation>
    </message>
    <message id="overwriteExistinFileConfirmMsg">
        <source>A converted image will replace any file of the same name in its destination folder, including its own source image. Replaced files are moved to the Trash.</source>
        <translation>Ein umgewandeltes Bild ersetzt jede gleichnamige Datei in seinem Zielordner, auch sein eigenes Originalbild. Ersetzte Dateien werden in den Papierkorb verschoben.</translation>
    </message>
    <message id="RenameOptionTitle">
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message id="RenameOptionTitleFormat">
        <source> (example: %1)</source>
        <translation> (Beispiel: %1)</translation>
    </message>
    <message id="JPEGImageQuality">
        <source>Quality: %1%</source>
        <translation>Qualität: %1 %</translation>
    </message>
    <message id="EmptyPresetAlertTitle">
        <source>Please enter a name for the preset.</source>
        <translation>Bitte geben Sie einen Namen für die Vorgabe ein.</translation>
    </message>
    <message id="DefaultPresetAlertTitle">
        <source>“%1” is the name of a built-in size. Please choose another name for the preset.</source>
        <translation>„%1“ ist der Name einer eingebauten Größe. Bitte wählen Sie einen anderen Namen für die Vorgabe.</translation>
    </message>
    <message id="PresetExistAlertMsg">
        <source>A preset named “%1” already exists. Do you want to replace it?</source>
        <translation>Eine Vorgabe namens „%1“ existiert bereits. Möchten Sie sie ersetzen?</translation>
    </message>
    <message id="ReplaceButtonTitle">
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message id="NoTitle">
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message id="PresetNotExistAlertMsg">
        <source>There is no saved preset named “%1”.</source>
        <translation>Es gibt keine gespeicherte Vorgabe namens „%1“.</translation>
    </message>
    <message id="RemoveExistPresetAlertMsg">
        <source>Do you want to remove the preset “%1”?</source>
        <translation>Möchten Sie die Vorgabe „%1“ entfernen?</translation>
    </message>
    <message id="SettingsNotSavedTitle">
        <source>Your settings could not be saved</source>
        <translation>Ihre Einstellungen konnten nicht gespeichert werden</translation>
    </message>
    <message id="SettingsNotSavedMessage">
        <source>They apply until Kestrane ends, but its next start would not find them. Kestrane tries again after each change.

%1</source>
        <translation>Sie gelten, bis Kestrane beendet wird, aber beim nächsten Start wären sie nicht vorhanden. Kestrane versucht es nach jeder Änderung erneut.

%1</translation>
    </message>
    <message id="AddingFound" numerus="yes">
        <source>%Ln item(s) found</source>
        <translation>
            <numerusform>%Ln gefundenen Eintrag</numerusform>
            <numerusform>%Ln gefundenen Einträgen</numerusform>
        </translation>
    </message>
    <message id="ResizeOptionsScaleFitWidth">
        <source>Fit to Width</source>
        <translation>An Breite anpassen</translation>
    </message>
    <message id="ResizeOptionsScaleFitHeight">
        <source>Fit to Height</source>
        <translation>An Höhe anpassen</translation>
    </message>
    <message id="ResizeOptionsScaleFitRectangle">
        <source>Fit to Rectangle</source>
        <translation>In Rechteck einpassen</translation>
    </message>
    <message id="ResizeOptionsScaleCrop">
        <source>Crop to Rectangle</source>
        <translation>Auf Rechteck zuschneiden</translation>
    </message>
    <message id="ResizeOptionsScaleStretch">
        <source>Stretch to Fill Rectangle</source>
        <translation>Auf Rechteck strecken</translation>
    </message>
    <message id="ResizeOptionsScaleCover">
        <source>Fill Rectangle</source>
        <translation>Rechteck füllen</translation>
    </message>
    <message id="ResizeOptionsScaleCoverCrop">
        <source>Fill and Crop to Rectangle</source>
        <translation>Rechteck füllen und zuschneiden</translation>
    </message>
    <message id="ResizeOptionsSizeCustom">
        <source>Custom</source>
        <translation>Eigene</translation>
    </message>
    <message id="RenameKeepOriginalName">
        <source>Keep original name</source>
        <translation>Originalnamen behalten</translation>
    </message>
    <message id="RenameNewName">
        <source>New name</source>
        <translation>Neuer Name</translation>
    </message>
    <message id="RenamePrefixSuffix">
        <source>Add prefix and suffix</source>
        <translation>Präfix und Suffix hinzufügen</translation>
    </message>
    <message id="RenameNameLabel">
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message id="RenameSuffixLabel">
        <source>Suffix:</source>
        <translation>Suffix:</translation>
    </message>
    <message id="RenameNumberLabel">
        <source>Number:</source>
        <translation>Nummer:</translation>
    </message>
    <message id="RenameNumberBefore">
        <source>Before name</source>
        <translation>Vor dem Namen</translation>
    </message>
    <message id="RenameNumberNone">
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message id="RenameNumberAfter">
        <source>After name</source>
        <translation>Nach dem Namen</translation>
    </message>
    <message id="RenameLeadingZerosLabel">
        <source>Leading zeros:</source>
        <translation>Führende Nullen:</translation>
    </message>
    <message id="RenameStartAtLabel">
        <source>Start at:</source>
        <translation>Beginnen bei:</translation>
    </message>
    <message id="RenameNewNamePlaceholder">
        <source>Type new filename</source>
        <translation>Neuen Dateinamen eingeben</translation>
    </message>
    <message id="RenamePrefixPlaceholder">
        <source>Add prefix to filename</source>
        <translation>Präfix für den Dateinamen</translation>
    </message>
    <message id="RenameSuffixPlaceholder">
        <source>Add suffix to filename</source>
        <translation>Suffix für den Dateinamen</translation>
    </message>
    <message id="ResizeOptionsAutoPlaceholder">
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message id="PresetNameUnitPercent">
        <source>percent</source>
        <translation>Prozent</translation>
    </message>
    <message id="PresetNameUnitPixels">
        <source>pixels</source>
        <translation>Pixel</translation>
    </message>
    <message id="PresetNameUnitInches">
        <source>inches</source>
        <translation>Zoll</translation>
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
        <translation>Punkt</translation>
    </message>
    <message id="PresetNameNew">
        <source>%1 New %2</source>
        <translation>%1 Neu %2</translation>
    </message>
</context>
</TS>
