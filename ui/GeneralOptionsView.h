// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The general check boxes of the preferences sheet, bound to GeneralPreferences: adding folders
// with their sub-folders, keeping the folder tree, replacing existing files (confirmed through
// the model's alert host), what metadata to keep (all, all but the location and personal data,
// none), and keeping the file dates; then the file size
// options: copying sources that already fit, never writing a larger file, the largest file size
// (a text field, empty for none; text that is not a size is put back when the field is left),
// and reducing images until they fit. The box that skips the completion alert is the window's
// own. Main thread.

#include <QWidget>

class GeneralPreferences;
class QCheckBox;
class QComboBox;
class QLineEdit;

class GeneralOptionsView : public QWidget {
    Q_OBJECT

public:
    // `general` must outlive the view. The view shows the model's state at once.
    explicit GeneralOptionsView(GeneralPreferences& general, QWidget* parent = nullptr);
    ~GeneralOptionsView() override;

    // Shows the whole state of the model again, without calling any of its operations and
    // without emitting changed().
    void refresh();

    QCheckBox* addRecursiveCheckBox() const { return m_addRecursive; }
    QCheckBox* maintainDirectoryCheckBox() const { return m_maintainDirectory; }
    QCheckBox* overwriteExistingCheckBox() const { return m_overwrite; }
    // The metadata choice, in the order of MetadataChoice.
    QComboBox* metadataComboBox() const { return m_metadata; }
    enum MetadataChoice { KeepAllMetadata = 0, RemovePersonalMetadata = 1, RemoveAllMetadata = 2 };
    QCheckBox* preserveCreatedDateCheckBox() const { return m_createdDate; }
    QCheckBox* preserveModifiedDateCheckBox() const { return m_modifiedDate; }
    QCheckBox* skipUnchangedCheckBox() const { return m_skipUnchanged; }
    QCheckBox* neverLargerCheckBox() const { return m_neverLarger; }
    QLineEdit* maxFileSizeField() const { return m_maxFileSize; }
    QCheckBox* shrinkToFitCheckBox() const { return m_shrinkToFit; }

Q_SIGNALS:
    // The user changed a box (after any confirmation the change needed).
    void changed();

private:
    void clicked(QCheckBox* box, bool checked);
    void metadataChosen(int choice);

    GeneralPreferences& m_general;
    QCheckBox* m_addRecursive;
    QCheckBox* m_maintainDirectory;
    QCheckBox* m_overwrite;
    QComboBox* m_metadata;
    QCheckBox* m_createdDate;
    QCheckBox* m_modifiedDate;
    QCheckBox* m_skipUnchanged;
    QCheckBox* m_neverLarger;
    QLineEdit* m_maxFileSize;
    QCheckBox* m_shrinkToFit;
};
