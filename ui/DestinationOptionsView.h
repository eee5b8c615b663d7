// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The destination options: the remembered folder's path, the box that uses it without asking,
// buttons to choose and to open it, and a box that takes a folder dropped on it. One instance
// serves both the preferences sheet and the folder chooser of a conversion; whoever shows it
// takes it into its layout. Main thread.

#include <QFrame>
#include <QWidget>

class DestinationSetting;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The drop box: offers the copy operation for exactly one existing folder.
class FolderDropBox : public QFrame {
    Q_OBJECT

public:
    FolderDropBox(DestinationSetting& setting, QWidget* parent = nullptr);

Q_SIGNALS:
    // A folder was dropped and handed to the setting.
    void folderDropped();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setHighlighted(bool on);

    DestinationSetting& m_setting;
    QLabel* m_label;
};

class DestinationOptionsView : public QWidget {
    Q_OBJECT

public:
    explicit DestinationOptionsView(DestinationSetting& setting, QWidget* parent = nullptr);

    // Shows the setting's state again.
    void refresh();

    QLineEdit* destinationPathTextField() const { return m_path; }
    QCheckBox* useAsDestinationFolderCheckBox() const { return m_use; }
    QPushButton* openDestinationButton() const { return m_open; }
    QPushButton* chooseButton() const { return m_choose; }
    FolderDropBox* destinationPathViewCntr() const { return m_dropBox; }

    // Whether the Choose button is shown (hidden inside the folder chooser itself).
    void setChooseButtonVisible(bool visible);

Q_SIGNALS:
    void chooseRequested();
    void openRequested();

private:
    DestinationSetting& m_setting;
    QLineEdit* m_path;
    QCheckBox* m_use;
    QPushButton* m_open;
    QPushButton* m_choose;
    FolderDropBox* m_dropBox;
};
