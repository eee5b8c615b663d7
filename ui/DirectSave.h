// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>

class QDrag;

// Drag-out to an X11 file manager with the direct-save exchange (XdndDirectSave0, version 0).
//
// The target reads a suggested file name from a property on the drag source window, writes back
// the file:// URI of the file it wants in the folder it dropped on, and asks the source for the
// selection target XdndDirectSave0; the source answers "S" when it takes over the saving and "F"
// when it does not (the target then falls back to the other offered types).
//
// Everything here runs on the GUI thread, never blocks on the X server beyond one property
// round trip, and does nothing where the platform is not xcb.

// The selection target and property name of the exchange; also the QMimeData format name under
// which it is advertised (Qt's xcb plugin offers a format under the atom of the same name).
inline constexpr char DirectSaveFormat[] = "XdndDirectSave0";

// Upper bound on the bytes read back from the property; a longer value is refused.
inline constexpr int DirectSaveMaxPropertyBytes = 8 * 1024;

// Returns the local folder named by the URI that a target wrote into the property: the URI must
// be file:// with an empty host, "localhost" or this machine's host name, name a file (not end
// in '/') and have an absolute, percent-decoded path whose folder exists. Trailing NULs, spaces
// and line breaks are ignored. Returns an empty string when any of this fails, with the reason
// in *reason when reason is not null.
QString directSaveFolderFromUri(const QByteArray& uri, QString* reason = nullptr);

// One offer of the exchange on one source window. OfferDirectSave() makes one per drag; tests
// drive it directly with a window of their own.
class DirectSaveSession {
public:
    // `onFolder` is called at most once, on the GUI thread, with the drop folder; it must return
    // promptly (start the work, open no nested event loop) and return false to refuse, which
    // answers "F".
    DirectSaveSession(QString suggestedName, std::function<bool(const QString& folder)> onFolder);
    ~DirectSaveSession();
    DirectSaveSession(const DirectSaveSession&) = delete;
    DirectSaveSession& operator=(const DirectSaveSession&) = delete;

    // Puts the suggested name (UTF-8, type text/plain) into the XdndDirectSave0 property of the
    // X11 window `window`. Returns false when the platform is not xcb or window is 0.
    bool attach(quint32 window);

    // The window attached to, or 0.
    quint32 window() const { return m_window; }

    // The answer to a request for the XdndDirectSave0 target: reads the URI the target put into
    // the property, and answers "S" after onFolder accepted its folder, "F" otherwise. Once "S"
    // was answered, later requests answer "S" again without calling onFolder.
    QByteArray answer();

    // Removes the property from the window (if still attached). Safe to call more than once.
    void detach();

    // Why the last answer() was "F" (empty after "S").
    QString lastFailure() const { return m_lastFailure; }

private:
    QString m_suggestedName;
    std::function<bool(const QString&)> m_onFolder;
    quint32 m_window = 0;
    bool m_succeeded = false;
    QString m_lastFailure;
};

using DirectSaveFormatRegistrar
    = std::function<void(const QString& format, std::function<QByteArray()> producer)>;

// Offers the direct-save exchange on a drag that is about to start (call it after the mime data
// is set and before QDrag::exec). `suggestedName` is the file name proposed to the target (no
// path). `registerFormat` must add a lazily produced format to the drag's mime data; the
// producer answers the target's request. When a target that speaks the exchange takes the drop,
// `onFolder` is called on the GUI thread with the local folder it chose (never a remote URI),
// normally after QDrag::exec has returned (from the event loop, at the target's request), and the
// drop counts as done ("S" answered) if it returns true. The source window is found once the drag
// runs (from a zero-delay timer inside exec's event loop); the property is removed when the drag
// object is destroyed. Returns false (and offers nothing) where the platform is not X11 or drag is
// null.
bool OfferDirectSave(QDrag* drag, const QString& suggestedName,
    const DirectSaveFormatRegistrar& registerFormat,
    std::function<bool(const QString& folder)> onFolder);

// Convenience for mime data classes with addLazyFormat(format, producer).
template <class LazyMimeData>
bool OfferDirectSave(QDrag* drag, LazyMimeData* mime, const QString& suggestedName,
    std::function<bool(const QString& folder)> onFolder)
{
    if (mime == nullptr)
        return false;
    return OfferDirectSave(
        drag, suggestedName,
        [mime](const QString& format, std::function<QByteArray()> producer) {
            mime->addLazyFormat(format, std::move(producer));
        },
        std::move(onFolder));
}
