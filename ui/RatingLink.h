// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rating command's link to the program's page in a store where users rate it.
//
// Once per launch, a background thread asks the store's lookup service for the entry whose bundle
// identifier is this program's and keeps the store identifier from the answer; the rating page
// address can then carry that identifier. Both addresses are settings: with no lookup address no
// request is ever made, and only http and https addresses are used.
//
// The object lives in the main thread: every member is called there. The lookup thread touches
// only state shared with it (the addresses, the country, the bundle identifier and the atomic
// store identifier) and tells its end to the main thread through the event loop, so the object
// may be destroyed while a lookup runs: the destructor cancels the download and waits for the
// thread, which takes a fraction of a second, and an end not yet told is then never told.
// Needs a QCoreApplication while a lookup runs. Nothing is shown or logged.

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QObject;

struct RatingAddresses {
    // The lookup service's base address; the request is "<address>/lookup?country=..&bundleId=..".
    // Empty (or not http/https): no lookup.
    QString lookupService;
    // The rating page; every "%1" in it is replaced by the store identifier. Empty (or not
    // http/https): no page.
    QString ratingPage;
};

class RatingLink {
public:
    // Country: the system locale's two-letter territory code in lower case (empty when the locale
    // names none); bundle identifier: "org.kestrane.resize"; store identifier: 0.
    explicit RatingLink(RatingAddresses addresses);
    // Cancels a running lookup and waits for its thread.
    ~RatingLink();
    RatingLink(const RatingLink&) = delete;
    RatingLink& operator=(const RatingLink&) = delete;

    // Starts the lookup on a background thread and returns at once. Only the first call does
    // anything; without a usable lookup address it starts nothing.
    void applicationLaunched();

    // The lookup itself, blocking the calling thread (at most 15 seconds, answers of at most
    // 1 MiB, no cache, redirects only to http or https and never from https to http). Sets the
    // store identifier when the answer's "bundleId" is this program's and the identifier is
    // still 0; any failure leaves it unchanged. applicationLaunched() runs it on its own thread;
    // call it directly only while no lookup runs.
    void checkForConnectivityInBackground();

    // True from applicationLaunched() until its lookup has ended. Any thread.
    bool lookupInProgress() const;

    // The value of `key` in `json`, found by a text search rather than by parsing: the text
    // after the first ':' that follows the first occurrence of the quoted key, up to the next ','
    // (the next one that closes a string value holding commas), trimmed of white space and of
    // double quotes at both ends, with JSON escapes decoded in one pass (unknown or incomplete
    // escapes stay as they are). None when the key, the colon or the closing comma is missing: a
    // key whose value is followed by no comma anywhere has no value.
    static std::optional<QString> valueForKeyInJSON(const QString& key, const QString& json);

    // The rating page address with every "%1" replaced by the store identifier, or as it is when
    // it has no "%1". None when the page is not an http or https address, or when it has a "%1"
    // and the store identifier is 0.
    std::optional<QUrl> ratingsURL() const;
    // Whether ratingsURL() has an address now, so that the rating command has somewhere to go:
    // false for a page with "%1" until the lookup has found the identifier (and for good when
    // there is no lookup or it fails).
    bool hasRatingPage() const;
    // Told on the main thread once the lookup has ended, found or not, when hasRatingPage() may
    // have changed.
    std::function<void()> ratingPageChanged;

    // Opens ratingsURL() through openUrl; nothing when there is none.
    void RateApplicationAction();

    // Opens an address with the desktop; QDesktopServices::openUrl unless replaced (tests).
    std::function<bool(const QUrl&)> openUrl;

    // The store identifier; 0 = none yet. Read from any thread; the lookup sets it at most once.
    quint64 appStoreID() const;
    // A non-zero identifier makes the lookup ask by identifier ("&id=") instead of by bundle
    // identifier. The setters take effect only before applicationLaunched().
    void setAppStoreID(quint64 identifier);
    QString appStoreCountry() const;
    void setAppStoreCountry(const QString& country);
    QString applicationBundleID() const;
    void setApplicationBundleID(const QString& bundleID);

private:
    struct Lookup;
    std::unique_ptr<QObject> m_mainThread; // receives the lookup's end
    std::shared_ptr<Lookup> m_lookup;
    QString m_ratingPage;
    std::thread m_thread;
};
