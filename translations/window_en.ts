<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="PreviewSameFile" numerus="yes">
        <source>%n other file(s) write the same file: %1</source>
        <translation>
            <numerusform>%n other file writes the same file: %1</numerusform>
            <numerusform>%n other files write the same file: %1</numerusform>
        </translation>
    </message>
    <message id="ResizeStatusMessage" numerus="yes">
        <source>%Ln image(s) resized.</source>
        <translation>
            <numerusform>%Ln image resized.</numerusform>
            <numerusform>%Ln images resized.</numerusform>
        </translation>
    </message>
    <message id="ResizeFailedMessage" numerus="yes">
        <source>%Ln image(s) could not be resized:</source>
        <translation>
            <numerusform>%Ln image could not be resized:</numerusform>
            <numerusform>%Ln images could not be resized:</numerusform>
        </translation>
    </message>
    <message id="ResizeCancelledMessage" numerus="yes">
        <source>Resizing stopped: %L1 of %Ln image(s) resized.</source>
        <translation>
            <numerusform>Resizing stopped: %L1 of %Ln image resized.</numerusform>
            <numerusform>Resizing stopped: %L1 of %Ln images resized.</numerusform>
        </translation>
    </message>
    <message id="ResizeNotBegunMessage" numerus="yes">
        <source>%Ln image(s) not begun:</source>
        <translation>
            <numerusform>%Ln image not begun:</numerusform>
            <numerusform>%Ln images not begun:</numerusform>
        </translation>
    </message>
    <message id="TotalImageString" numerus="yes">
        <source>%Ln image(s)</source>
        <translation>
            <numerusform>%Ln image</numerusform>
            <numerusform>%Ln images</numerusform>
        </translation>
    </message>
    <message id="UndoFileCount" numerus="yes">
        <source>%Ln file(s)</source>
        <translation>
            <numerusform>%Ln file</numerusform>
            <numerusform>%Ln files</numerusform>
        </translation>
    </message>
    <message id="AddingFound" numerus="yes">
        <source>%Ln item(s) found</source>
        <translation>
            <numerusform>%Ln item found</numerusform>
            <numerusform>%Ln items found</numerusform>
        </translation>
    </message>
    <message id="Adding" numerus="yes">
        <source>Added %Ln image(s) of %1</source>
        <translation>
            <numerusform>Added %Ln image of %1</numerusform>
            <numerusform>Added %Ln images of %1</numerusform>
        </translation>
    </message>
</context>
</TS>
