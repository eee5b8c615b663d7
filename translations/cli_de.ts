<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name></name>
    <message id="CliNoSuchPreset">
        <source>there is no preset named &quot;%1&quot; (see --list-presets)</source>
        <translation>es gibt keine Vorgabe namens „%1“ (siehe --list-presets)</translation>
    </message>
    <message id="CliPresetUnusableWidth">
        <source>the preset &quot;%1&quot; holds an unusable width</source>
        <translation>die Vorgabe „%1“ enthält eine unbrauchbare Breite</translation>
    </message>
    <message id="CliPresetUnusableHeight">
        <source>the preset &quot;%1&quot; holds an unusable height</source>
        <translation>die Vorgabe „%1“ enthält eine unbrauchbare Höhe</translation>
    </message>
    <message id="CliPresetUnusableResolution">
        <source>the preset &quot;%1&quot; holds an unusable resolution</source>
        <translation>die Vorgabe „%1“ enthält eine unbrauchbare Auflösung</translation>
    </message>
    <message id="CliRenameRefused">
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message id="CliSizeNotASize">
        <source>--size &quot;%1&quot;: the size must be W or WxH, numbers above 0</source>
        <translation>--size „%1“: die Größe muss W oder WxH sein, mit Zahlen über 0</translation>
    </message>
    <message id="CliSizeBadField">
        <source>--size &quot;%1&quot;: &quot;%2&quot; is not folder=F, suffix=S or name=N</source>
        <translation>--size „%1“: „%2“ ist weder folder=F noch suffix=S noch name=N</translation>
    </message>
    <message id="CliSizeUnusableWidth">
        <source>--size &quot;%1&quot;: the width is not usable in this unit</source>
        <translation>--size „%1“: die Breite ist in dieser Einheit nicht verwendbar</translation>
    </message>
    <message id="CliSizeUnusableHeight">
        <source>--size &quot;%1&quot;: the height is not usable in this unit</source>
        <translation>--size „%1“: die Höhe ist in dieser Einheit nicht verwendbar</translation>
    </message>
    <message id="CliSizeUnusableResolution">
        <source>--size &quot;%1&quot;: the resolution is not usable in this unit</source>
        <translation>--size „%1“: die Auflösung ist in dieser Einheit nicht verwendbar</translation>
    </message>
    <message id="CliHelpPreset">
        <source>start from the resize preset NAME saved in the window (the options below override its values); given more than once, each preset is one output, into a sub-folder NAME</source>
        <translation>mit der im Fenster gespeicherten Größenvorgabe NAME beginnen (die folgenden Optionen überschreiben ihre Werte); mehrfach angegeben ist jede Vorgabe eine eigene Ausgabe, in einen Unterordner NAME</translation>
    </message>
    <message id="CliHelpSize">
        <source>one output of each source (repeat for several sizes): W (W&#xa0;x&#xa0;W) or WxH, in the --unit and --scale mode, then any of :folder=F :suffix=S :name=N. With two or more outputs each goes to a sub-folder named after it (&quot;2048px&quot;) unless given a folder or suffix; two outputs in one place are refused</source>
        <translation>eine Ausgabe jeder Quelldatei (für mehrere Größen wiederholen): W (W&#xa0;x&#xa0;W) oder WxH, in der Einheit von --unit und der Skalierung von --scale, dann beliebig :folder=F :suffix=S :name=N. Bei zwei oder mehr Ausgaben kommt jede in einen nach ihr benannten Unterordner („2048px“), außer sie hat einen Ordner oder ein Suffix; zwei Ausgaben am selben Ort werden abgelehnt</translation>
    </message>
    <message id="CliHelpListPresets">
        <source>list the saved presets, in the window&apos;s menu order</source>
        <translation>die gespeicherten Vorgaben auflisten, in der Reihenfolge des Menüs im Fenster</translation>
    </message>
    <message id="CliHelpScale">
        <source>fit-width, fit-height, fit (default), crop, stretch, cover, cover-crop</source>
        <translation>fit-width, fit-height, fit (Standard), crop, stretch, cover, cover-crop</translation>
    </message>
    <message id="CliHelpWidth">
        <source>target width, in the unit (not used by fit-height)</source>
        <translation>Zielbreite, in der Einheit (von fit-height nicht verwendet)</translation>
    </message>
    <message id="CliHelpHeight">
        <source>target height, in the unit (not used by fit-width)</source>
        <translation>Zielhöhe, in der Einheit (von fit-width nicht verwendet)</translation>
    </message>
    <message id="CliHelpUnit">
        <source>percent, px (default), in, cm, mm, pt</source>
        <translation>percent, px (Standard), in, cm, mm, pt</translation>
    </message>
    <message id="CliHelpNoResample">
        <source>keep the pixels; change only the resolution so that they span the requested size</source>
        <translation>die Pixel behalten; nur die Auflösung so ändern, dass sie die verlangte Größe einnehmen</translation>
    </message>
    <message id="CliHelpUpscale">
        <source>allow enlarging beyond the source size</source>
        <translation>Vergrößern über die Größe der Quelle hinaus erlauben</translation>
    </message>
    <message id="CliHelpSharpen">
        <source>sharpen after resizing (not with stretch)</source>
        <translation>nach der Größenänderung schärfen (nicht mit stretch)</translation>
    </message>
    <message id="CliHelpDpi">
        <source>output resolution, 1 to 3000 (default: the source&apos;s)</source>
        <translation>Auflösung der Ausgabe, 1 bis 3000 (Standard: die der Quelle)</translation>
    </message>
    <message id="CliHelpFormat">
        <source>keep (default: each source&apos;s own format, or JPEG for those not written), jpeg, png, webp, avif, jxl or tiff</source>
        <translation>keep (Standard: das eigene Format jeder Quelle, oder JPEG für nicht schreibbare), jpeg, png, webp, avif, jxl oder tiff</translation>
    </message>
    <message id="CliHelpQuality">
        <source>quality of lossy formats, 0 to 100 (default 80)</source>
        <translation>Qualität verlustbehafteter Formate, 0 bis 100 (Standard 80)</translation>
    </message>
    <message id="CliHelpStrip">
        <source>drop EXIF, GPS, IPTC and XMP metadata (kept by default; the colour profile is always kept)</source>
        <translation>EXIF-, GPS-, IPTC- und XMP-Metadaten entfernen (standardmäßig behalten; das Farbprofil bleibt immer erhalten)</translation>
    </message>
    <message id="CliHelpStripGps">
        <source>keep the metadata but remove the location and personal data: GPS, serial numbers, camera maker notes, owner, artist and creator names, XMP and IPTC places; dates, exposure, camera and lens model and copyright stay (a file named &quot;gps&quot; right after --strip is written ./gps)</source>
        <translation>die Metadaten behalten, aber Ort und persönliche Daten entfernen: GPS, Seriennummern, Herstellerangaben der Kamera, Namen von Besitzer, Künstler und Urheber, Orte in XMP und IPTC; Datum, Belichtung, Kamera- und Objektivmodell und Copyright bleiben (eine Datei namens „gps“ direkt nach --strip wird ./gps geschrieben)</translation>
    </message>
    <message id="CliHelpMaxSize">
        <source>the largest file to write: the highest quality (up to --quality) whose output fits; 500k and 2M count in KiB and MiB (1024), 500kB and 1.5MB in kB and MB (1000), a plain number in bytes. A file that does not fit even at the lowest quality fails, as does one in a format without a quality setting (PNG, TIFF...) that comes out larger</source>
        <translation>die größte zu schreibende Datei: die höchste Qualität (bis --quality), deren Ausgabe passt; 500k und 2M zählen in KiB und MiB (1024), 500kB und 1.5MB in kB und MB (1000), eine bloße Zahl in Byte. Eine Datei, die selbst bei der niedrigsten Qualität nicht passt, schlägt fehl, ebenso eine größer ausfallende in einem Format ohne Qualitätseinstellung (PNG, TIFF …)</translation>
    </message>
    <message id="CliHelpShrinkToFit">
        <source>with --max-size: reduce a file that does not fit at the lowest quality further, by steps, until it fits</source>
        <translation>mit --max-size: eine Datei, die bei der niedrigsten Qualität nicht passt, schrittweise weiter verkleinern, bis sie passt</translation>
    </message>
    <message id="CliHelpSkipUnchanged">
        <source>copy a source as it is when it already is what would be written: same size, format and resolution, upright, and no metadata to remove</source>
        <translation>eine Quelle unverändert kopieren, wenn sie bereits dem entspricht, was geschrieben würde: gleiche Größe, gleiches Format und gleiche Auflösung, aufrecht und ohne zu entfernende Metadaten</translation>
    </message>
    <message id="CliHelpNeverLarger">
        <source>when an output would be larger than its source of the same format, write the source itself instead: such an output is the source&apos;s file, unresized</source>
        <translation>wenn eine Ausgabe größer als ihre Quelle im selben Format wäre, stattdessen die Quelle selbst schreiben: eine solche Ausgabe ist die Datei der Quelle, ohne Größenänderung</translation>
    </message>
    <message id="CliHelpOutput">
        <source>the folder to write into (created when missing)</source>
        <translation>der Ordner, in den geschrieben wird (wird bei Bedarf angelegt)</translation>
    </message>
    <message id="CliHelpNoRecursive">
        <source>take only the images directly in each folder</source>
        <translation>nur die Bilder direkt in jedem Ordner nehmen</translation>
    </message>
    <message id="CliHelpNoMirror">
        <source>put everything into DIR instead of repeating each folder&apos;s sub-folders below it</source>
        <translation>alles direkt in DIR ablegen, statt die Unterordner jedes Ordners darunter nachzubilden</translation>
    </message>
    <message id="CliHelpOverwrite">
        <source>replace existing files of the same name (the replaced files go to the Trash)</source>
        <translation>vorhandene Dateien gleichen Namens ersetzen (die ersetzten Dateien kommen in den Papierkorb)</translation>
    </message>
    <message id="CliHelpName">
        <source>name every output TEXT (with a number)</source>
        <translation>jede Ausgabe TEXT nennen (mit einer Nummer)</translation>
    </message>
    <message id="CliHelpPrefix">
        <source>put TEXT before each source&apos;s name</source>
        <translation>TEXT vor den Namen jeder Quelle setzen</translation>
    </message>
    <message id="CliHelpSuffix">
        <source>put TEXT after each source&apos;s name</source>
        <translation>TEXT hinter den Namen jeder Quelle setzen</translation>
    </message>
    <message id="CliHelpNumber">
        <source>before, after or none: where the running number goes (default after when --name, --prefix or --suffix is given)</source>
        <translation>before, after oder none: wohin die laufende Nummer kommt (Standard after, wenn --name, --prefix oder --suffix angegeben ist)</translation>
    </message>
    <message id="CliHelpZeros">
        <source>pad numbers with zeros to N + 1 digits (0 to 9)</source>
        <translation>Nummern mit Nullen auf N + 1 Stellen auffüllen (0 bis 9)</translation>
    </message>
    <message id="CliHelpStart">
        <source>first number (default 1)</source>
        <translation>erste Nummer (Standard 1)</translation>
    </message>
    <message id="CliHelpKeepDates">
        <source>give each output its source&apos;s modification time</source>
        <translation>jeder Ausgabe die Änderungszeit ihrer Quelle geben</translation>
    </message>
    <message id="CliHelpJobs">
        <source>convert N files at once (default: one a core)</source>
        <translation>N Dateien gleichzeitig umwandeln (Standard: eine je Kern)</translation>
    </message>
    <message id="CliHelpDryRun">
        <source>print where each file would go, and write nothing</source>
        <translation>ausgeben, wohin jede Datei käme, und nichts schreiben</translation>
    </message>
    <message id="CliHelpJson">
        <source>print one JSON summary of what was written, failed and skipped (in English, for programs)</source>
        <translation>eine JSON-Zusammenfassung des Geschriebenen, Fehlgeschlagenen und Übersprungenen ausgeben (auf Englisch, für Programme)</translation>
    </message>
    <message id="CliHelpUndo">
        <source>undo the last run (or the run of JOURNAL): remove the files it wrote that are unchanged since, and put back from the Trash the files they replaced</source>
        <translation>den letzten Durchgang (oder den von JOURNAL) rückgängig machen: die geschriebenen Dateien entfernen, die seitdem unverändert sind, und die von ihnen ersetzten Dateien aus dem Papierkorb zurücklegen</translation>
    </message>
    <message id="CliHelpHelp">
        <source>show this help</source>
        <translation>diese Hilfe anzeigen</translation>
    </message>
    <message id="CliHelpVersion">
        <source>show the version</source>
        <translation>die Version anzeigen</translation>
    </message>
    <message id="CliHelpUsage">
        <source>Usage:</source>
        <translation>Aufruf:</translation>
    </message>
    <message id="CliHelpIntro">
        <source>Resizes each image file, and the images in each folder PATH, into the folder DIR. Outputs keep their format and name unless the naming options say otherwise; an output written in another format gets that format&apos;s extension. A name that is taken gets a number (&quot;photo 1.jpg&quot;); nothing is replaced unless --overwrite.</source>
        <translation>Ändert die Größe jeder Bilddatei und der Bilder in jedem Ordner PATH und schreibt sie in den Ordner DIR. Die Ausgaben behalten Format und Namen, sofern die Benennungsoptionen nichts anderes sagen; eine in einem anderen Format geschriebene Ausgabe erhält die Endung dieses Formats. Ein bereits vergebener Name erhält eine Nummer („photo 1.jpg“); ersetzt wird nichts ohne --overwrite.</translation>
    </message>
    <message id="CliHelpSizeHeading">
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message id="CliHelpOutputHeading">
        <source>Output:</source>
        <translation>Ausgabe:</translation>
    </message>
    <message id="CliHelpNamingHeading">
        <source>Folders and names:</source>
        <translation>Ordner und Namen:</translation>
    </message>
    <message id="CliHelpRunHeading">
        <source>Run:</source>
        <translation>Durchgang:</translation>
    </message>
    <message id="CliHelpInterrupt">
        <source>Ctrl-C stops after the files in progress; a second Ctrl-C stops at once. No partial file is ever left behind.</source>
        <translation>Strg+C hält nach den gerade bearbeiteten Dateien an; ein zweites Strg+C hält sofort an. Es bleibt nie eine unvollständige Datei zurück.</translation>
    </message>
    <message id="CliHelpExitStatus">
        <source>Exit status: 0 when every file was written, 1 when any failed (each failure is reported on stderr with its reason), 2 when the options are not usable. With --undo: 0 when everything was undone, 1 otherwise (each reason on stderr).</source>
        <translation>Rückgabewert: 0, wenn jede Datei geschrieben wurde, 1, wenn eine fehlschlug (jeder Fehler wird mit seinem Grund auf stderr gemeldet), 2, wenn die Optionen nicht verwendbar sind. Mit --undo: 0, wenn alles rückgängig gemacht wurde, sonst 1 (jeder Grund auf stderr).</translation>
    </message>
    <message id="CliHelpExamples">
        <source>Examples:</source>
        <translation>Beispiele:</translation>
    </message>
    <message id="CliNeedsValue">
        <source>%1 needs a value</source>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message id="CliTakesNoValue">
        <source>%1 takes no value</source>
        <translation>%1 nimmt keinen Wert</translation>
    </message>
    <message id="CliUnknownScale">
        <source>unknown --scale &quot;%1&quot; (use fit-width, fit-height, fit, crop, stretch, cover or cover-crop)</source>
        <translation>unbekanntes --scale „%1“ (verwenden Sie fit-width, fit-height, fit, crop, stretch, cover oder cover-crop)</translation>
    </message>
    <message id="CliUnknownUnit">
        <source>unknown --unit &quot;%1&quot; (use percent, px, in, cm, mm or pt)</source>
        <translation>unbekanntes --unit „%1“ (verwenden Sie percent, px, in, cm, mm oder pt)</translation>
    </message>
    <message id="CliNeedsNumber">
        <source>%1 needs a number, not &quot;%2&quot;</source>
        <translation>%1 braucht eine Zahl, nicht „%2“</translation>
    </message>
    <message id="CliNeedsWholeNumber">
        <source>%1 must be a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation>%1 muss eine ganze Zahl von %2 bis %3 sein, nicht „%4“</translation>
    </message>
    <message id="CliUnknownFormat">
        <source>unknown --format &quot;%1&quot; (use keep, jpeg, png, webp, avif, jxl or tiff)</source>
        <translation>unbekanntes --format „%1“ (verwenden Sie keep, jpeg, png, webp, avif, jxl oder tiff)</translation>
    </message>
    <message id="CliNeedsNumberInRange">
        <source>%1 must be a number from %2 to %3, not &quot;%4&quot;</source>
        <translation>%1 muss eine Zahl von %2 bis %3 sein, nicht „%4“</translation>
    </message>
    <message id="CliStripValue">
        <source>--strip takes gps or all, not &quot;%1&quot;</source>
        <translation>--strip nimmt gps oder all, nicht „%1“</translation>
    </message>
    <message id="CliMaxSizeValue">
        <source>--max-size must be a file size such as 500k, 2M, 1.5MB or 200000, not &quot;%1&quot;</source>
        <translation>--max-size muss eine Dateigröße wie 500k, 2M, 1.5MB oder 200000 sein, nicht „%1“</translation>
    </message>
    <message id="CliUnknownNumber">
        <source>unknown --number &quot;%1&quot; (use before, after or none)</source>
        <translation>unbekanntes --number „%1“ (verwenden Sie before, after oder none)</translation>
    </message>
    <message id="CliUnknownOption">
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message id="CliUndoOneJournal">
        <source>--undo takes one journal at most</source>
        <translation>--undo nimmt höchstens ein Journal</translation>
    </message>
    <message id="CliShrinkNeedsMaxSize">
        <source>--shrink-to-fit needs --max-size</source>
        <translation>--shrink-to-fit braucht --max-size</translation>
    </message>
    <message id="CliNameWithPrefix">
        <source>--name cannot go with --prefix or --suffix</source>
        <translation>--name kann nicht zusammen mit --prefix oder --suffix verwendet werden</translation>
    </message>
    <message id="CliWidthNotAboveZero">
        <source>the width must be above 0</source>
        <translation>die Breite muss über 0 liegen</translation>
    </message>
    <message id="CliWidthMissing">
        <source>--width is missing</source>
        <translation>--width fehlt</translation>
    </message>
    <message id="CliHeightNotAboveZero">
        <source>the height must be above 0</source>
        <translation>die Höhe muss über 0 liegen</translation>
    </message>
    <message id="CliHeightMissing">
        <source>--height is missing</source>
        <translation>--height fehlt</translation>
    </message>
    <message id="CliOutputMissing">
        <source>-o DIR is missing: name the folder to write into</source>
        <translation>-o DIR fehlt: geben Sie den Ordner an, in den geschrieben wird</translation>
    </message>
    <message id="CliNoFiles">
        <source>no files to convert</source>
        <translation>keine Dateien zum Umwandeln</translation>
    </message>
    <message id="CliFailureLine">
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message id="CliFailureLineOfSize">
        <source>%1 [%2]: %3</source>
        <translation>%1 [%2]: %3</translation>
    </message>
    <message id="CliNoRunToUndo">
        <source>kestrane-resize: there is no run to undo (no journal in %1)</source>
        <translation>kestrane-resize: es gibt keinen Durchgang zum Rückgängigmachen (kein Journal in %1)</translation>
    </message>
    <message id="CliUndoing">
        <source>Undoing %1</source>
        <translation>%1 wird rückgängig gemacht</translation>
    </message>
    <message id="CliProgramMessage">
        <source>kestrane-resize: %1</source>
        <translation>kestrane-resize: %1</translation>
    </message>
    <message id="CliTryHelp">
        <source>Try &apos;kestrane-resize --help&apos;.</source>
        <translation>Weitere Informationen mit „kestrane-resize --help“.</translation>
    </message>
    <message id="CliStopping">
        <source>kestrane-resize: stopping after the files in progress (Ctrl-C again to stop at once)</source>
        <translation>kestrane-resize: Anhalten nach den gerade bearbeiteten Dateien (erneut Strg+C, um sofort anzuhalten)</translation>
    </message>
    <message id="CliSizesClash">
        <source>kestrane-resize: %1; give the sizes other folders or suffixes</source>
        <translation>kestrane-resize: %1; geben Sie den Größen andere Ordner oder Suffixe</translation>
    </message>
    <message id="CliPlanSameOutput">
        <source>(same output as %1)</source>
        <translation>(gleiche Ausgabe wie %1)</translation>
    </message>
    <message id="CliPlanReplacesSource">
        <source>(replaces its source)</source>
        <translation>(ersetzt ihre Quelle)</translation>
    </message>
    <message id="CliCopiedUnchanged">
        <source>%1: copied from its source, which already was what was asked for</source>
        <translation>%1: von der Quelle kopiert, die bereits dem Verlangten entsprach</translation>
    </message>
    <message id="CliCopiedSmaller">
        <source>%1: copied from its source, unresized: the resized output was larger</source>
        <translation>%1: von der Quelle kopiert, ohne Größenänderung: die verkleinerte Ausgabe war größer</translation>
    </message>
    <message id="CliWarning">
        <source>kestrane-resize: warning: %1</source>
        <translation>kestrane-resize: Warnung: %1</translation>
    </message>
    <message id="CliCancelled">
        <source>kestrane-resize: cancelled; %1 written</source>
        <translation>kestrane-resize: abgebrochen; %1 geschrieben</translation>
    </message>
    <message id="CliReasonDamaged">
        <source>the file is damaged or truncated</source>
        <translation>die Datei ist beschädigt oder unvollständig</translation>
    </message>
    <message id="CliReasonUnsupported">
        <source>this kind of file is not supported</source>
        <translation>diese Art von Datei wird nicht unterstützt</translation>
    </message>
    <message id="CliReasonTooLarge">
        <source>the image is too large</source>
        <translation>das Bild ist zu groß</translation>
    </message>
    <message id="CliReasonConversionFailed">
        <source>the conversion failed</source>
        <translation>die Umwandlung ist fehlgeschlagen</translation>
    </message>
    <message id="CliReasonNoFile">
        <source>the file does not exist</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message id="CliReasonNotAFile">
        <source>not a file</source>
        <translation>keine Datei</translation>
    </message>
    <message id="CliReasonNotAnImage">
        <source>not an image file</source>
        <translation>keine Bilddatei</translation>
    </message>
    <message id="CliReasonNotAnImageOrFormat">
        <source>not an image file, or a format that cannot be read</source>
        <translation>keine Bilddatei oder ein Format, das nicht gelesen werden kann</translation>
    </message>
    <message id="CliReasonNoDestinationFolder">
        <source>could not be written: the destination folder does not exist</source>
        <translation>konnte nicht geschrieben werden: der Zielordner existiert nicht</translation>
    </message>
    <message id="CliReasonFolderInTheWay">
        <source>could not be written: a folder is in the way</source>
        <translation>konnte nicht geschrieben werden: ein Ordner steht im Weg</translation>
    </message>
    <message id="CliReasonReplacedStaysInTrash">
        <source>could not be written: the file it would replace cannot be moved to the Trash (%1); the file it would have replaced stays in the Trash, as it could not be put back (%2)</source>
        <translation>konnte nicht geschrieben werden: die zu ersetzende Datei kann nicht in den Papierkorb verschoben werden (%1); die Datei, die ersetzt worden wäre, bleibt im Papierkorb, da sie nicht zurückgelegt werden konnte (%2)</translation>
    </message>
    <message id="CliReasonReplacedNotTrashed">
        <source>could not be written: the file it would replace cannot be moved to the Trash (%1)</source>
        <translation>konnte nicht geschrieben werden: die zu ersetzende Datei kann nicht in den Papierkorb verschoben werden (%1)</translation>
    </message>
    <message id="CliReasonNotWrittenBecause">
        <source>could not be written: %1</source>
        <translation>konnte nicht geschrieben werden: %1</translation>
    </message>
    <message id="CliReasonNotWritten">
        <source>could not be written</source>
        <translation>konnte nicht geschrieben werden</translation>
    </message>
    <message id="CliReasonNotReadBecause">
        <source>could not be read: %1</source>
        <translation>konnte nicht gelesen werden: %1</translation>
    </message>
    <message id="CliReasonSourceNotReread">
        <source>the source could not be read again to be copied</source>
        <translation>die Quelle konnte zum Kopieren nicht erneut gelesen werden</translation>
    </message>
    <message id="CliReasonOutputNotReadBack">
        <source>cannot read the output back: %1</source>
        <translation>die Ausgabe kann nicht zurückgelesen werden: %1</translation>
    </message>
    <message id="CliReasonCannotCreateIn">
        <source>cannot create a file in %1: %2</source>
        <translation>in %1 kann keine Datei angelegt werden: %2</translation>
    </message>
    <message id="CliReasonCannotCreate">
        <source>cannot create %1: %2</source>
        <translation>%1 kann nicht angelegt werden: %2</translation>
    </message>
    <message id="CliReasonTemporaryNotRegular">
        <source>cannot write the output: its temporary file is not a regular file</source>
        <translation>die Ausgabe kann nicht geschrieben werden: ihre temporäre Datei ist keine reguläre Datei</translation>
    </message>
    <message id="CliReasonCannotWriteOutput">
        <source>cannot write the output: %1</source>
        <translation>die Ausgabe kann nicht geschrieben werden: %1</translation>
    </message>
    <message id="CliReasonNoDestinationFolderAt">
        <source>the destination folder does not exist: %1</source>
        <translation>der Zielordner existiert nicht: %1</translation>
    </message>
    <message id="CliReasonFolderInTheWayAt">
        <source>a folder is in the way: %1</source>
        <translation>ein Ordner steht im Weg: %1</translation>
    </message>
    <message id="CliReasonNameTaken">
        <source>the name %1 was taken meanwhile</source>
        <translation>der Name %1 wurde inzwischen vergeben</translation>
    </message>
    <message id="CliReasonNoFreeName">
        <source>no free name for %1</source>
        <translation>kein freier Name für %1</translation>
    </message>
    <message id="CliReasonNameSlash">
        <source>the new name holds a &quot;/&quot;, which no file name can hold</source>
        <translation>der neue Name enthält ein „/“, das kein Dateiname enthalten kann</translation>
    </message>
    <message id="CliReasonPrefixSlash">
        <source>the prefix holds a &quot;/&quot;, which no file name can hold</source>
        <translation>das Präfix enthält ein „/“, das kein Dateiname enthalten kann</translation>
    </message>
    <message id="CliReasonSuffixSlash">
        <source>the suffix holds a &quot;/&quot;, which no file name can hold</source>
        <translation>das Suffix enthält ein „/“, das kein Dateiname enthalten kann</translation>
    </message>
    <message id="CliReasonNameControl">
        <source>the new name holds a control character (such as a line break or a tab), which no file name should hold</source>
        <translation>der neue Name enthält ein Steuerzeichen (etwa einen Zeilenumbruch oder einen Tabulator), das kein Dateiname enthalten sollte</translation>
    </message>
    <message id="CliReasonPrefixControl">
        <source>the prefix holds a control character (such as a line break or a tab), which no file name should hold</source>
        <translation>das Präfix enthält ein Steuerzeichen (etwa einen Zeilenumbruch oder einen Tabulator), das kein Dateiname enthalten sollte</translation>
    </message>
    <message id="CliReasonSuffixControl">
        <source>the suffix holds a control character (such as a line break or a tab), which no file name should hold</source>
        <translation>das Suffix enthält ein Steuerzeichen (etwa einen Zeilenumbruch oder einen Tabulator), das kein Dateiname enthalten sollte</translation>
    </message>
    <message id="CliReasonNameEmpty">
        <source>the new name is empty and no number is added, so the outputs would have no name</source>
        <translation>der neue Name ist leer und es wird keine Nummer angefügt, die Ausgabedateien hätten also keinen Namen</translation>
    </message>
    <message id="CliReasonNameHidden">
        <source>the new name &quot;%1&quot; starts with a dot, so the outputs would be hidden files; choose one that does not, or put the number before it</source>
        <translation>der neue Name „%1“ beginnt mit einem Punkt, die Ausgabedateien wären also versteckt; wählen Sie einen anderen oder stellen Sie die Nummer voran</translation>
    </message>
    <message id="CliReasonPrefixHidden">
        <source>the prefix &quot;%1&quot; starts with a dot, so the outputs would be hidden files; choose one that does not, or put the number before it</source>
        <translation>das Präfix „%1“ beginnt mit einem Punkt, die Ausgabedateien wären also versteckt; wählen Sie ein anderes oder stellen Sie die Nummer voran</translation>
    </message>
    <message id="CliReasonDestinationNotAFolder">
        <source>the destination is not a folder: %1</source>
        <translation>das Ziel ist kein Ordner: %1</translation>
    </message>
    <message id="CliReasonCannotUseDestination">
        <source>cannot use the destination folder %1: %2</source>
        <translation>der Zielordner %1 kann nicht verwendet werden: %2</translation>
    </message>
    <message id="CliReasonDecoderCrashed">
        <source>the decoder crashed (signal %1)</source>
        <translation>der Decoder ist abgestürzt (Signal %1)</translation>
    </message>
    <message id="CliReasonDecoderStopped">
        <source>the decoder stopped unexpectedly</source>
        <translation>der Decoder wurde unerwartet beendet</translation>
    </message>
    <message id="CliReasonConversionTooLong">
        <source>the conversion took too long (over %1)</source>
        <translation>die Umwandlung dauerte zu lange (über %1)</translation>
    </message>
    <message id="CliReasonReadingTooLong">
        <source>reading the file took too long (over %1)</source>
        <translation>das Lesen der Datei dauerte zu lange (über %1)</translation>
    </message>
    <message id="CliReasonTooLong">
        <source>took too long (over %1)</source>
        <translation>dauerte zu lange (über %1)</translation>
    </message>
    <message id="CliReasonOverMemory">
        <source>needs more memory than allowed (over %1 for one file; KESTRANE_WORKER_MEMORY sets the limit)</source>
        <translation>braucht mehr Speicher als erlaubt (über %1 für eine Datei; KESTRANE_WORKER_MEMORY legt die Grenze fest)</translation>
    </message>
    <message id="CliReasonStoppedInProgress">
        <source>stopped before it was finished</source>
        <translation>vor dem Abschluss angehalten</translation>
    </message>
    <message id="CliReasonStoppedBeforeBegun">
        <source>stopped before it was begun</source>
        <translation>vor dem Beginn angehalten</translation>
    </message>
    <message id="CliReasonWorkerNotStarted">
        <source>cannot start a worker: %1</source>
        <translation>ein Arbeitsprozess kann nicht gestartet werden: %1</translation>
    </message>
    <message id="CliReasonWorkerProgramNotStarted">
        <source>cannot start the worker %1: %2</source>
        <translation>der Arbeitsprozess %1 kann nicht gestartet werden: %2</translation>
    </message>
    <message id="CliReasonWorkerMalformed">
        <source>the worker gave a malformed answer</source>
        <translation>der Arbeitsprozess gab eine fehlerhafte Antwort</translation>
    </message>
    <message id="CliReasonLibraryNotStarted">
        <source>the image library cannot start</source>
        <translation>die Bildbibliothek kann nicht starten</translation>
    </message>
    <message id="CliReasonNoSource">
        <source>no source file</source>
        <translation>keine Quelldatei</translation>
    </message>
    <message id="CliReasonNoDestination">
        <source>no destination file</source>
        <translation>keine Zieldatei</translation>
    </message>
    <message id="CliReasonNoDrawableImage">
        <source>the source has no drawable image</source>
        <translation>die Quelle enthält kein darstellbares Bild</translation>
    </message>
    <message id="CliReasonSizeZero">
        <source>the requested size is zero</source>
        <translation>die verlangte Größe ist null</translation>
    </message>
    <message id="CliReasonSizeTooSmall">
        <source>the requested size is too small: the output would be less than one pixel wide or high</source>
        <translation>die verlangte Größe ist zu klein: die Ausgabe wäre weniger als ein Pixel breit oder hoch</translation>
    </message>
    <message id="CliReasonOutputTooLarge">
        <source>the output would be too large</source>
        <translation>die Ausgabe wäre zu groß</translation>
    </message>
    <message id="CliReasonImageNoPixels">
        <source>the image has no pixels</source>
        <translation>das Bild hat keine Pixel</translation>
    </message>
    <message id="CliReasonTooManyPixels">
        <source>the image is too large (%1 × %2 pixels; the limit is %3 megapixels)</source>
        <translation>das Bild ist zu groß (%1 × %2 Pixel; die Grenze liegt bei %3 Megapixeln)</translation>
    </message>
    <message id="CliReasonTooLargeToDecodeSides">
        <source>the image is too large to decode (%1 × %2 pixels; ImageMagick reads at most %3 × %4)</source>
        <translation>das Bild ist zu groß zum Dekodieren (%1 × %2 Pixel; ImageMagick liest höchstens %3 × %4)</translation>
    </message>
    <message id="CliReasonEncoderFailed">
        <source>the encoder failed</source>
        <translation>der Encoder ist fehlgeschlagen</translation>
    </message>
    <message id="CliReasonEncoderNoData">
        <source>the encoder produced no data</source>
        <translation>der Encoder hat keine Daten erzeugt</translation>
    </message>
    <message id="CliReasonResamplerFailed">
        <source>the resampler failed</source>
        <translation>die Neuberechnung der Pixel ist fehlgeschlagen</translation>
    </message>
    <message id="CliReasonPixelsNotComputed">
        <source>the pixels could not be computed</source>
        <translation>die Pixel konnten nicht berechnet werden</translation>
    </message>
    <message id="CliReasonComplexExr">
        <source>complex-valued images cannot be written as OpenEXR</source>
        <translation>Bilder mit komplexen Werten können nicht als OpenEXR geschrieben werden</translation>
    </message>
    <message id="CliReasonTooManyPixelsBare">
        <source>the image is too large (%1 × %2 pixels)</source>
        <translation>das Bild ist zu groß (%1 × %2 Pixel)</translation>
    </message>
    <message id="CliReasonTooLargeToDecode">
        <source>the image is too large to decode: %1</source>
        <translation>das Bild ist zu groß zum Dekodieren: %1</translation>
    </message>
    <message id="CliReasonImageEmpty">
        <source>the image is empty</source>
        <translation>das Bild ist leer</translation>
    </message>
    <message id="CliReasonCannotReadFile">
        <source>cannot read the file</source>
        <translation>die Datei kann nicht gelesen werden</translation>
    </message>
    <message id="CliReasonCannotOpenFile">
        <source>cannot open the file</source>
        <translation>die Datei kann nicht geöffnet werden</translation>
    </message>
    <message id="CliReasonCannotReadIcon">
        <source>cannot read the icon file</source>
        <translation>die Symboldatei kann nicht gelesen werden</translation>
    </message>
    <message id="CliReasonCannotReadTarga">
        <source>cannot read the Targa file</source>
        <translation>die Targa-Datei kann nicht gelesen werden</translation>
    </message>
    <message id="CliReasonNotGrayTarga">
        <source>not a gray Targa image of 16 bits a pixel</source>
        <translation>kein graues Targa-Bild mit 16 Bit je Pixel</translation>
    </message>
    <message id="CliReasonNotForImageMagick">
        <source>not a file for ImageMagick</source>
        <translation>keine Datei für ImageMagick</translation>
    </message>
    <message id="CliReasonPhotoshopHeader">
        <source>the Photoshop header cannot be read</source>
        <translation>der Photoshop-Kopf kann nicht gelesen werden</translation>
    </message>
    <message id="CliReasonExrNoChannel">
        <source>the OpenEXR file has no R, G, B or Y channel</source>
        <translation>die OpenEXR-Datei hat keinen R-, G-, B- oder Y-Kanal</translation>
    </message>
    <message id="CliReasonRawNotOpened">
        <source>Cannot open camera raw file %1</source>
        <translation>die Kamera-Rohdatei %1 kann nicht geöffnet werden</translation>
    </message>
    <message id="CliReasonRawNotRead">
        <source>Cannot read camera raw file %1: %2</source>
        <translation>die Kamera-Rohdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message id="CliReasonRawNotDecoded">
        <source>Cannot decode camera raw file %1: %2</source>
        <translation>die Kamera-Rohdatei %1 kann nicht dekodiert werden: %2</translation>
    </message>
    <message id="CliReasonNotIcns">
        <source>not an ICNS file</source>
        <translation>keine ICNS-Datei</translation>
    </message>
    <message id="CliReasonIcnsEndsInHeader">
        <source>ICNS file ends inside an element header</source>
        <translation>die ICNS-Datei endet innerhalb eines Elementkopfs</translation>
    </message>
    <message id="CliReasonIcnsPastEnd">
        <source>ICNS element %1 runs past the end of the file</source>
        <translation>das ICNS-Element %1 reicht über das Dateiende hinaus</translation>
    </message>
    <message id="CliReasonIcnsDataSize">
        <source>ICNS element %1 has %2 bytes of data instead of %3</source>
        <translation>das ICNS-Element %1 hat %2 Byte Daten statt %3</translation>
    </message>
    <message id="CliReasonIcnsNoImage">
        <source>ICNS file holds no icon image</source>
        <translation>die ICNS-Datei enthält kein Symbolbild</translation>
    </message>
    <message id="CliReasonIcnsNotEncoded">
        <source>ICNS encoding failed: %1</source>
        <translation>ICNS-Kodierung fehlgeschlagen: %1</translation>
    </message>
    <message id="CliReasonXmpTooDeep">
        <source>the XMP packet nests too deeply</source>
        <translation>das XMP-Paket ist zu tief verschachtelt</translation>
    </message>
    <message id="CliReasonXmpToolkit">
        <source>the XMP toolkit could not be set up</source>
        <translation>das XMP-Toolkit konnte nicht eingerichtet werden</translation>
    </message>
    <message id="CliReasonXmpNotParsed">
        <source>the XMP packet cannot be parsed</source>
        <translation>das XMP-Paket kann nicht gelesen werden</translation>
    </message>
    <message id="CliReasonXmpNotWritten">
        <source>the XMP packet cannot be written</source>
        <translation>das XMP-Paket kann nicht geschrieben werden</translation>
    </message>
    <message id="CliReasonJp2NoCodestream">
        <source>the JPEG 2000 writer produced no codestream</source>
        <translation>der JPEG-2000-Schreiber hat keinen Codestream erzeugt</translation>
    </message>
    <message id="CliReasonJp2NoHeader">
        <source>the JPEG 2000 writer produced no JP2 header for the resolution</source>
        <translation>der JPEG-2000-Schreiber hat keinen JP2-Kopf für die Auflösung erzeugt</translation>
    </message>
    <message id="CliReasonJxlNoCodestream">
        <source>the JPEG XL writer produced no codestream</source>
        <translation>der JPEG-XL-Schreiber hat keinen Codestream erzeugt</translation>
    </message>
    <message id="CliReasonBmpNoRoom">
        <source>the BMP writer left no room for the resolution</source>
        <translation>der BMP-Schreiber hat keinen Platz für die Auflösung gelassen</translation>
    </message>
    <message id="CliReasonCmykEmpty">
        <source>CMYK JPEG: empty canvas</source>
        <translation>CMYK-JPEG: leere Zeichenfläche</translation>
    </message>
    <message id="CliReasonCmykNoData">
        <source>CMYK JPEG: libjpeg produced no data</source>
        <translation>CMYK-JPEG: libjpeg hat keine Daten erzeugt</translation>
    </message>
    <message id="CliReasonResamplerFewRows">
        <source>the resampler made too few rows</source>
        <translation>die Neuberechnung hat zu wenige Zeilen ergeben</translation>
    </message>
    <message id="CliReasonPlaneSize">
        <source>a resampled plane has the wrong size</source>
        <translation>eine neu berechnete Ebene hat die falsche Größe</translation>
    </message>
    <message id="CliReasonPsdTooWide">
        <source>%1x%2 pixels is larger than the %3 pixels a PSD allows on each side</source>
        <translation>%1x%2 Pixel sind mehr als die %3 Pixel, die eine PSD-Datei je Seite erlaubt</translation>
    </message>
    <message id="CliReasonPsdSampleType">
        <source>samples of type %1 cannot be stored; convert to 8 or 16 bits</source>
        <translation>Werte vom Typ %1 können nicht gespeichert werden; wandeln Sie in 8 oder 16 Bit um</translation>
    </message>
    <message id="CliReasonPsdBands">
        <source>%1 bands cannot be stored; expected gray, RGB or CMYK, with optional alpha</source>
        <translation>%1 Kanäle können nicht gespeichert werden; erwartet werden Grau, RGB oder CMYK, wahlweise mit Alpha</translation>
    </message>
    <message id="CliReasonOverSizeAtLowestQuality">
        <source>even at the lowest quality the output is %1, over the %2 limit</source>
        <translation>selbst bei der niedrigsten Qualität ist die Ausgabe %1 groß, über der Grenze von %2</translation>
    </message>
    <message id="CliReasonOverSizeNoQuality">
        <source>the output is %1, over the %2 limit, and its format has no quality setting to lower</source>
        <translation>die Ausgabe ist %1 groß, über der Grenze von %2, und ihr Format hat keine Qualitätseinstellung, die sich senken ließe</translation>
    </message>
    <message id="CliReasonOverSizeAtOnePixel">
        <source>even reduced to one pixel the output is %1, over the %2 limit</source>
        <translation>selbst auf ein Pixel verkleinert ist die Ausgabe %1 groß, über der Grenze von %2</translation>
    </message>
    <message id="CliReasonNoColourChannels">
        <source>the picture has no colour channels to show</source>
        <translation>das Bild hat keine Farbkanäle zum Anzeigen</translation>
    </message>
    <message id="CliReasonPictureNotReadBack">
        <source>the picture could not be read back</source>
        <translation>das Bild konnte nicht zurückgelesen werden</translation>
    </message>
    <message id="CliReasonNoPreviewFolder">
        <source>could not make a temporary folder for the preview</source>
        <translation>für die Vorschau konnte kein temporärer Ordner angelegt werden</translation>
    </message>
    <message id="CliReasonNotMeasured">
        <source>the output could not be measured: %1</source>
        <translation>die Ausgabe konnte nicht gemessen werden: %1</translation>
    </message>
    <message id="CliReasonSizeFolderNotPlain">
        <source>the size &quot;%1&quot; has a sub-folder that is not a plain folder name below the destination: &quot;%2&quot;</source>
        <translation>die Größe „%1“ hat einen Unterordner, der kein einfacher Ordnername unterhalb des Ziels ist: „%2“</translation>
    </message>
    <message id="CliReasonSizeSuffixSlash">
        <source>the size &quot;%1&quot; has a name suffix with a &quot;/&quot;: &quot;%2&quot;</source>
        <translation>die Größe „%1“ hat ein Namenssuffix mit „/“: „%2“</translation>
    </message>
    <message id="CliReasonSizeNeedsPlace">
        <source>the size &quot;%1&quot; needs a sub-folder or a name suffix of its own: with several sizes, it would write over the others</source>
        <translation>die Größe „%1“ braucht einen eigenen Unterordner oder ein eigenes Namenssuffix: bei mehreren Größen würde sie die anderen überschreiben</translation>
    </message>
    <message id="CliReasonSizeSamePlace">
        <source>the size &quot;%1&quot; would write the same files as another size (sub-folder &quot;%2&quot;, suffix &quot;%3&quot;)</source>
        <translation>die Größe „%1“ würde dieselben Dateien schreiben wie eine andere Größe (Unterordner „%2“, Suffix „%3“)</translation>
    </message>
    <message id="CliReasonSizesSameFile">
        <source>the sizes &quot;%1&quot; (of %2) and &quot;%3&quot; (of %4) would both write %5</source>
        <translation>die Größen „%1“ (von %2) und „%3“ (von %4) würden beide %5 schreiben</translation>
    </message>
    <message id="CliReasonUndoMissing">
        <source>missing: it was moved or removed since</source>
        <translation>fehlt: wurde seitdem verschoben oder entfernt</translation>
    </message>
    <message id="CliReasonUndoChanged">
        <source>changed since the run: left alone</source>
        <translation>seit dem Durchgang geändert: unverändert gelassen</translation>
    </message>
    <message id="CliReasonUndoNotRemoved">
        <source>cannot be removed: %1</source>
        <translation>kann nicht entfernt werden: %1</translation>
    </message>
    <message id="CliReasonUndoOutputKept">
        <source>left in place: the file it replaced cannot be put back (%1)</source>
        <translation>an ihrem Platz gelassen: die Datei, die sie ersetzt hat, kann nicht zurückgelegt werden (%1)</translation>
    </message>
    <message id="CliReasonUndoUnusableLine">
        <source>not undone: the journal names paths that no run writes</source>
        <translation>nicht rückgängig gemacht: das Journal nennt Pfade, die kein Durchgang schreibt</translation>
    </message>
    <message id="CliReasonUndoPlaceTaken">
        <source>not put back: its place is taken; it is still in the Trash as %1</source>
        <translation>nicht zurückgelegt: ihr Platz ist belegt; sie liegt weiterhin als %1 im Papierkorb</translation>
    </message>
    <message id="CliReasonUndoNotMarked">
        <source>cannot be marked undone: a second undo would try again</source>
        <translation>kann nicht als rückgängig gemacht markiert werden: ein zweites Rückgängigmachen würde es erneut versuchen</translation>
    </message>
    <message id="CliReasonJournalNotOpened">
        <source>cannot open the journal %1: %2</source>
        <translation>das Journal %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message id="CliReasonJournalBusy">
        <source>the run of %1 is still going, or it is being undone: try again when it ends</source>
        <translation>der Durchgang von %1 läuft noch oder wird gerade rückgängig gemacht: versuchen Sie es erneut, wenn er beendet ist</translation>
    </message>
    <message id="CliReasonJournalNotReadBecause">
        <source>cannot read the journal %1: %2</source>
        <translation>das Journal %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message id="CliReasonJournalNotRead">
        <source>cannot read the journal %1</source>
        <translation>das Journal %1 kann nicht gelesen werden</translation>
    </message>
    <message id="CliReasonJournalTooLarge">
        <source>%1 is too large to be a run&apos;s journal</source>
        <translation>%1 ist zu groß für das Journal eines Durchgangs</translation>
    </message>
    <message id="CliReasonNotAJournal">
        <source>%1 is not a run&apos;s journal (line %2)</source>
        <translation>%1 ist kein Journal eines Durchgangs (Zeile %2)</translation>
    </message>
    <message id="CliReasonNoJournalFolder">
        <source>there is no folder for the run&apos;s journal</source>
        <translation>es gibt keinen Ordner für das Journal des Durchgangs</translation>
    </message>
    <message id="CliReasonJournalNotWrittenIn">
        <source>cannot write the run&apos;s journal in %1: %2</source>
        <translation>das Journal des Durchgangs kann nicht in %1 geschrieben werden: %2</translation>
    </message>
    <message id="CliReasonJournalNotCreatedIn">
        <source>cannot write the run&apos;s journal in %1</source>
        <translation>das Journal des Durchgangs kann nicht in %1 geschrieben werden</translation>
    </message>
    <message id="CliReasonJournalNotWritten">
        <source>cannot write the run&apos;s journal %1</source>
        <translation>das Journal %1 des Durchgangs kann nicht geschrieben werden</translation>
    </message>
    <message id="CliReasonTrashNotMadeBecause">
        <source>cannot make the Trash folder %1: %2</source>
        <translation>der Papierkorb-Ordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message id="CliReasonTrashNotMade">
        <source>cannot make the Trash folder %1</source>
        <translation>der Papierkorb-Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message id="CliReasonNoTrashOnVolume">
        <source>no Trash can be made on the volume at %1 (it would be %2)</source>
        <translation>auf dem Datenträger unter %1 kann kein Papierkorb angelegt werden (er wäre %2)</translation>
    </message>
    <message id="CliReasonNotTrashInfo">
        <source>%1 is not a Trash information file</source>
        <translation>%1 ist keine Papierkorb-Informationsdatei</translation>
    </message>
    <message id="CliReasonTrashOtherVolume">
        <source>cannot move %1 to the Trash: the Trash %2 is on another volume</source>
        <translation>%1 kann nicht in den Papierkorb verschoben werden: der Papierkorb %2 liegt auf einem anderen Datenträger</translation>
    </message>
    <message id="CliReasonTrashNoFreeName">
        <source>cannot move %1 to the Trash: no free name in %2</source>
        <translation>%1 kann nicht in den Papierkorb verschoben werden: kein freier Name in %2</translation>
    </message>
    <message id="CliReasonNotTrashed">
        <source>cannot move %1 to the Trash: %2</source>
        <translation>%1 kann nicht in den Papierkorb verschoben werden: %2</translation>
    </message>
    <message id="CliReasonTrashNotWritable">
        <source>cannot write in the Trash %1: %2</source>
        <translation>im Papierkorb %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message id="CliReasonNoLongerInTrash">
        <source>%1 is no longer in the Trash</source>
        <translation>%1 ist nicht mehr im Papierkorb</translation>
    </message>
    <message id="CliReasonNotPutBackTaken">
        <source>cannot put %1 back from the Trash: another file is there</source>
        <translation>%1 kann nicht aus dem Papierkorb zurückgelegt werden: dort liegt eine andere Datei</translation>
    </message>
    <message id="CliReasonNotPutBack">
        <source>cannot put %1 back from the Trash: %2</source>
        <translation>%1 kann nicht aus dem Papierkorb zurückgelegt werden: %2</translation>
    </message>
    <message id="CliReasonCannotRead">
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message id="CliReasonPlanUnusableAtLine">
        <source>the plan %1 cannot be used: line %2: %3</source>
        <translation>der Plan %1 kann nicht verwendet werden: Zeile %2: %3</translation>
    </message>
    <message id="CliReasonPlanUnusable">
        <source>the plan %1 cannot be used: %2</source>
        <translation>der Plan %1 kann nicht verwendet werden: %2</translation>
    </message>
    <message id="CliReasonPlanEmpty">
        <source>it is empty</source>
        <translation>er ist leer</translation>
    </message>
    <message id="CliReasonPlanLastLineCut">
        <source>it is cut short (its last line is incomplete)</source>
        <translation>er ist abgeschnitten (seine letzte Zeile ist unvollständig)</translation>
    </message>
    <message id="CliReasonPlanCutShort">
        <source>it is cut short: %1 of %2 entries</source>
        <translation>er ist abgeschnitten: %1 von %2 Einträgen</translation>
    </message>
    <message id="CliReasonPlanTooManyEntries">
        <source>it holds more entries than its header says</source>
        <translation>er enthält mehr Einträge, als seine Kopfzeile angibt</translation>
    </message>
    <message id="CliReasonNotAPlan">
        <source>it is not a plan (its first line is not a plan&apos;s header)</source>
        <translation>die Datei ist kein Plan (ihre erste Zeile ist nicht die Kopfzeile eines Plans)</translation>
    </message>
    <message id="CliReasonPlanVersion">
        <source>it is a plan of version %1, this program reads version %2</source>
        <translation>er ist ein Plan der Version %1, dieses Programm liest Version %2</translation>
    </message>
    <message id="CliReasonPlanHeaderField">
        <source>its header has no usable &quot;%1&quot;</source>
        <translation>seine Kopfzeile hat kein brauchbares „%1“</translation>
    </message>
    <message id="CliReasonPlanHeaderRange">
        <source>its header&apos;s &quot;%1&quot; is %2, outside %3 to %4</source>
        <translation>„%1“ seiner Kopfzeile ist %2, außerhalb von %3 bis %4</translation>
    </message>
    <message id="CliReasonPlanHeaderFormat">
        <source>its header&apos;s &quot;%1&quot; is %2, which is no format this program writes</source>
        <translation>„%1“ seiner Kopfzeile ist %2, kein Format, das dieses Programm schreibt</translation>
    </message>
    <message id="CliReasonPlanHeaderSize">
        <source>its header&apos;s &quot;%1&quot; is %2, not a size above 0</source>
        <translation>„%1“ seiner Kopfzeile ist %2, keine Größe über 0</translation>
    </message>
    <message id="CliReasonPlanSystemDestination">
        <source>its destination %1 is the root folder or a folder of the system (/bin, /boot, /dev, /etc, /lib, /proc, /sbin, /sys, /usr and below), where a plan never writes</source>
        <translation>sein Zielordner %1 ist der Wurzelordner oder ein Ordner des Systems (/bin, /boot, /dev, /etc, /lib, /proc, /sbin, /sys, /usr und darunter), in die ein Plan nie schreibt</translation>
    </message>
    <message id="CliReasonPlanDestinationLink">
        <source>its destination %1 leads through links to %2, the root folder or a folder of the system, where a plan never writes</source>
        <translation>sein Zielordner %1 führt über Verknüpfungen zu %2, dem Wurzelordner oder einem Ordner des Systems, in die ein Plan nie schreibt</translation>
    </message>
    <message id="CliReasonPlanOutputNotAnImage">
        <source>the output %1 is not an image&apos;s name: it is hidden or has no extension of a format this program writes</source>
        <translation>die Ausgabe %1 trägt keinen Bildnamen: sie ist versteckt oder hat keine Endung eines Formats, das dieses Programm schreibt</translation>
    </message>
    <message id="CliReasonPlanOutputThroughLink">
        <source>the folder of %1 leads out of the plan&apos;s destination %2 through a link</source>
        <translation>der Ordner von %1 führt über eine Verknüpfung aus dem Zielordner des Plans %2 hinaus</translation>
    </message>
    <message id="CliReasonPlanSizeDamaged">
        <source>a size of its header is damaged</source>
        <translation>eine Größe in seiner Kopfzeile ist beschädigt</translation>
    </message>
    <message id="CliReasonPlanEntryDamaged">
        <source>the entry is damaged or incomplete</source>
        <translation>der Eintrag ist beschädigt oder unvollständig</translation>
    </message>
    <message id="CliReasonPlanEntryOutputs">
        <source>the entry has %1 outputs where the plan has %2</source>
        <translation>der Eintrag hat %1 Ausgaben, der Plan aber %2</translation>
    </message>
    <message id="CliReasonPlanOutputDamaged">
        <source>an output of the entry is damaged</source>
        <translation>eine Ausgabe des Eintrags ist beschädigt</translation>
    </message>
    <message id="CliReasonPlanOutputOutside">
        <source>the output %1 is not below the plan&apos;s destination %2</source>
        <translation>die Ausgabe %1 liegt nicht unter dem Zielordner des Plans %2</translation>
    </message>
    <message id="CliReasonPlanEntryPosition">
        <source>the entry is in position %1 where %2 was due</source>
        <translation>der Eintrag steht an Position %1, wo Position %2 erwartet wurde</translation>
    </message>
    <message id="CliReasonCannotBeOpened">
        <source>it cannot be opened: %1</source>
        <translation>die Datei kann nicht geöffnet werden: %1</translation>
    </message>
    <message id="CliReasonLineTooLong">
        <source>line %1 is longer than 1 MiB</source>
        <translation>Zeile %1 ist länger als 1 MiB</translation>
    </message>
    <message id="CliReasonNotReadToEnd">
        <source>it cannot be read to its end</source>
        <translation>die Datei kann nicht bis zum Ende gelesen werden</translation>
    </message>
    <message id="CliReasonEarlierPlanRecords">
        <source>%1 holds the records of an earlier plan of this name: remove it, or write the plan under another name</source>
        <translation>%1 enthält die Protokolle eines früheren Plans dieses Namens: entfernen Sie es oder schreiben Sie den Plan unter einem anderen Namen</translation>
    </message>
    <message id="CliReasonDoneRecordUnusable">
        <source>the record of done outputs %1 cannot be used: %2</source>
        <translation>das Protokoll der fertigen Ausgaben %1 kann nicht verwendet werden: %2</translation>
    </message>
    <message id="CliReasonShareInUse">
        <source>another task is converting this share of the plan (%1 is in use)</source>
        <translation>eine andere Aufgabe wandelt diesen Teil des Plans bereits um (%1 ist in Gebrauch)</translation>
    </message>
    <message id="CliReasonCannotLock">
        <source>cannot lock %1: %2</source>
        <translation>%1 kann nicht gesperrt werden: %2</translation>
    </message>
    <message id="CliReasonPlanOptions">
        <source>the options of the plan are not usable</source>
        <translation>die Optionen des Plans sind nicht verwendbar</translation>
    </message>
    <message id="CliReasonPlanSizeOptions">
        <source>the size &quot;%1&quot; of the plan is not usable</source>
        <translation>die Größe „%1“ des Plans ist nicht verwendbar</translation>
    </message>
    <message id="CliReasonSourceUnreadable">
        <source>the file does not exist or cannot be read</source>
        <translation>die Datei existiert nicht oder kann nicht gelesen werden</translation>
    </message>
    <message id="CliReasonChangedSincePlan">
        <source>changed since the plan was made</source>
        <translation>seit der Erstellung des Plans geändert</translation>
    </message>
    <message id="CliReasonNotThePlansFile">
        <source>the file &quot;%1&quot; exists and was not written by this plan: it is not replaced</source>
        <translation>die Datei „%1“ existiert und wurde nicht von diesem Plan geschrieben: sie wird nicht ersetzt</translation>
    </message>
    <message id="CliReasonReportTooLarge">
        <source>it is larger than 1 GiB</source>
        <translation>er ist größer als 1 GiB</translation>
    </message>
    <message id="CliReasonNotAReport">
        <source>it is not a --json summary of kestrane-resize</source>
        <translation>er ist keine --json-Zusammenfassung von kestrane-resize</translation>
    </message>
    <message id="CliReasonReportShard">
        <source>its shard %1 is not K/N, whole numbers with 1 &lt;= K &lt;= N &lt;= %2</source>
        <translation>sein Teil %1 ist nicht K/N, ganze Zahlen mit 1 &lt;= K &lt;= N &lt;= %2</translation>
    </message>
    <message id="CliReasonListNul">
        <source>a name holds a NUL byte (use --null for names ended by NUL bytes)</source>
        <translation>ein Name enthält ein NUL-Byte (verwenden Sie --null für Namen, die mit einem NUL-Byte enden)</translation>
    </message>
    <message id="CliReasonListNameTooLong">
        <source>a name is longer than %1 bytes</source>
        <translation>ein Name ist länger als %1 Byte</translation>
    </message>
    <message id="CliReasonListNotReadBecause">
        <source>the list cannot be read to its end: %1</source>
        <translation>die Liste kann nicht bis zum Ende gelesen werden: %1</translation>
    </message>
    <message id="CliReasonListNotRead">
        <source>the list cannot be read to its end</source>
        <translation>die Liste kann nicht bis zum Ende gelesen werden</translation>
    </message>
    <message id="CliReasonCannotWrite">
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message id="CliSizeBytes">
        <source>%1 bytes</source>
        <translation>%1 Byte</translation>
    </message>
    <message id="CliSizeByte">
        <source>%1 byte</source>
        <translation>%1 Byte</translation>
    </message>
    <message id="CliSizeKB">
        <source>%1 kB</source>
        <translation>%1 kB</translation>
    </message>
    <message id="CliSizeMB">
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message id="CliSizeGB">
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message id="CliSizeTB">
        <source>%1 TB</source>
        <translation>%1 TB</translation>
    </message>
    <message id="CliSizeKiB">
        <source>%1 KiB</source>
        <translation>%1 KiB</translation>
    </message>
    <message id="CliSizeMiB">
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message id="CliSizeGiB">
        <source>%1 GiB</source>
        <translation>%1 GiB</translation>
    </message>
    <message id="CliSizeTiB">
        <source>%1 TiB</source>
        <translation>%1 TiB</translation>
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
        <translation>dieser Durchgang wurde bereits rückgängig gemacht; es wurde nichts getan</translation>
    </message>
    <message id="CliUndoAlreadyDoneAt">
        <source>this run was already undone (%1); nothing was done</source>
        <translation>dieser Durchgang wurde bereits rückgängig gemacht (%1); es wurde nichts getan</translation>
    </message>
    <message id="CliUndoProblemLine">
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message id="CliUndoTotals">
        <source>outputs removed: %1 of %2, replaced files put back: %3 of %4</source>
        <translation>entfernte Ausgaben: %1 von %2, zurückgelegte ersetzte Dateien: %3 von %4</translation>
    </message>
    <message id="CliUndoTotalsWithProblems">
        <source>outputs removed: %1 of %2, replaced files put back: %3 of %4; problems: %5</source>
        <translation>entfernte Ausgaben: %1 von %2, zurückgelegte ersetzte Dateien: %3 von %4; Probleme: %5</translation>
    </message>
    <message id="CliShardValue">
        <source>--shard must be K/N, whole numbers with 1 &lt;= K &lt;= N &lt;= 1000000, not &quot;%1&quot;</source>
        <translation>--shard muss K/N sein, ganze Zahlen mit 1 &lt;= K &lt;= N &lt;= 1000000, nicht „%1“</translation>
    </message>
    <message id="CliMergeAlone">
        <source>--merge-reports takes only --json and the reports</source>
        <translation>--merge-reports nimmt nur --json und die Berichte</translation>
    </message>
    <message id="CliMergeNoReports">
        <source>--merge-reports needs one report at least</source>
        <translation>--merge-reports braucht mindestens einen Bericht</translation>
    </message>
    <message id="CliPlanHoldsOptions">
        <source>%1 cannot go with --plan: the plan says what to write (only --shard, --jobs and --json may be given)</source>
        <translation>%1 geht nicht mit --plan: der Plan sagt, was geschrieben wird (nur --shard, --jobs und --json sind erlaubt)</translation>
    </message>
    <message id="CliNullNeedsFilesFrom">
        <source>--null goes with --files-from</source>
        <translation>--null geht mit --files-from</translation>
    </message>
    <message id="CliPlanOutAlone">
        <source>--plan-out cannot go with --shard, --dry-run or --undo</source>
        <translation>--plan-out geht nicht mit --shard, --dry-run oder --undo</translation>
    </message>
    <message id="CliHelpFilesFrom">
        <source>also convert the files and folders named in FILE, one a line (- reads them from the standard input), in its place among the PATHs</source>
        <translation>auch die in FILE genannten Dateien und Ordner umwandeln, einer je Zeile (- liest sie von der Standardeingabe), an ihrer Stelle unter den PATHs</translation>
    </message>
    <message id="CliHelpNull">
        <source>the names of --files-from end with a NUL byte (as find -print0 writes them)</source>
        <translation>die Namen von --files-from enden mit einem NUL-Byte (wie find -print0 sie schreibt)</translation>
    </message>
    <message id="CliHelpPlanOut">
        <source>decide the whole run (order, folders, final names and numbers) and write it to PLAN, one JSON line a source; convert nothing</source>
        <translation>den ganzen Lauf festlegen (Reihenfolge, Ordner, endgültige Namen und Nummern) und in PLAN schreiben, eine JSON-Zeile je Quelle; nichts umwandeln</translation>
    </message>
    <message id="CliHelpPlan">
        <source>convert the sources of PLAN exactly as planned (with no -o, size or name options); outputs written by an earlier attempt, as recorded in PLAN.done/, are not done again</source>
        <translation>die Quellen von PLAN genau wie geplant umwandeln (ohne -o, Größen- oder Namensoptionen); Ausgaben, die ein früherer Versuch laut PLAN.done/ geschrieben hat, werden nicht neu gemacht</translation>
    </message>
    <message id="CliHelpShard">
        <source>convert only the sources at positions K, K+N, K+2N... (1 &lt;= K &lt;= N &lt;= 1000000) of the plan, or of the run when there is no plan</source>
        <translation>nur die Quellen an den Positionen K, K+N, K+2N... (1 &lt;= K &lt;= N &lt;= 1000000) des Plans umwandeln, oder des Laufs, wenn es keinen Plan gibt</translation>
    </message>
    <message id="CliHelpMergeReports">
        <source>print the totals and every failure of the --json summaries REPORT..., of several tasks</source>
        <translation>die Summen und jeden Fehlschlag der --json-Zusammenfassungen REPORT... mehrerer Aufgaben ausgeben</translation>
    </message>
    <message id="CliCannotReadList">
        <source>kestrane-resize: cannot read the list of files %1: %2</source>
        <translation>kestrane-resize: die Dateiliste %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message id="CliPlanShareInto">
        <source>kestrane-resize: share %1 of %2, into %3</source>
        <translation>kestrane-resize: Teil %1 von %2, nach %3</translation>
    </message>
    <message id="CliCannotWritePlan">
        <source>kestrane-resize: cannot write the plan %1: %2</source>
        <translation>kestrane-resize: der Plan %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message id="CliPlanWritten">
        <source>%1: %2 sources, %3 outputs planned</source>
        <translation>%1: %2 Quellen, %3 Ausgaben geplant</translation>
    </message>
    <message id="CliCannotReadReport">
        <source>kestrane-resize: cannot read the report %1: %2</source>
        <translation>kestrane-resize: der Bericht %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message id="CliMergedUnfinished">
        <source>kestrane-resize: the run is not complete; not finished: %1</source>
        <translation>kestrane-resize: der Lauf ist nicht vollständig; nicht beendet: %1</translation>
    </message>
    <message id="CliMergedTotals">
        <source>%1 reports: %2 written, %3 written before, %4 skipped, %5 failed, %6 failed and written when run again, %7 cancelled tasks</source>
        <translation>%1 Berichte: %2 geschrieben, %3 schon zuvor geschrieben, %4 übersprungen, %5 fehlgeschlagen, %6 fehlgeschlagen und beim erneuten Lauf geschrieben, %7 abgebrochene Aufgaben</translation>
    </message>
</context>
</TS>
