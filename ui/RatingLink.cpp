// SPDX-License-Identifier: GPL-3.0-or-later
#include "RatingLink.h"

#include "FileManager.h"
#include "PreferenceFile.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <limits>
#include <system_error>

namespace {

// The whole lookup, from the request to the last byte of the answer.
constexpr int kLookupTimeLimitMs = 15000;
// An answer about one program is a few kilobytes; anything larger is not one.
constexpr qsizetype kMaxAnswerSize = 1024 * 1024;
// Passed to the request as its redirect limit; each hop within it is still checked by
// isAllowedRedirect in download().
constexpr int kMaxRedirects = 5;
// How often the download looks at the cancel request and the time limit.
constexpr int kPollIntervalMs = 20;
// Any occurrence of it in the rating page makes ratingsURL() depend on the looked-up identifier;
// every occurrence is replaced, not only the first.
constexpr QLatin1String kPlaceholder("%1");

// The lookup expects the territory as two lower-case letters.
QString localeCountryCode()
{
    // After lower-casing, anything but exactly two ASCII letters, such as an empty code, gives an
    // empty country, which the query then sends as "country=" with no value.
    const QString code = QLocale::territoryToCode(QLocale::system().territory()).toLower();
    const bool twoLetters = code.size() == 2 && std::all_of(code.begin(), code.end(), [](QChar c) {
        return c >= QLatin1Char('a') && c <= QLatin1Char('z');
    });
    return twoLetters ? code : QString();
}

// The leading integer of a track identifier: optional white space and '+', then decimal digits.
// A store identifier is positive, so a negative or out-of-range number counts as none.
quint64 leadingInteger(const QString& text)
{
    // Worked example: " +123abc" skips the space and the '+', reads 1, 2, 3 and stops at 'a',
    // giving 123; "-5" reads no digit and gives 0.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('+'))
        ++i;
    quint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const quint64 digit = text[i].unicode() - u'0';
        // value * 10 + digit fits exactly when value <= (max - digit) / 10 in integer division, so
        // a number past the 64-bit maximum returns 0 instead of wrapping around.
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// One pass from left to right, so that an escaped backslash never starts another escape.
QString decodeEscapes(const QString& text)
{
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash that is the last character has nothing to escape and is copied as it is.
        if (text[i] != QLatin1Char('\\') || i + 1 >= text.size()) {
            decoded += text[i];
            continue;
        }
        const char16_t next = text[i + 1].unicode();
        char16_t replacement = 0;
        qsizetype consumed = 1;
        switch (next) {
        case u'\\':
        case u'/':
        case u'"':
            replacement = next;
            break;
        case u'n':
            replacement = u'\n';
            break;
        case u'r':
            replacement = u'\r';
            break;
        case u't':
            replacement = u'\t';
            break;
        case u'f':
            replacement = u'\f';
            break;
        case u'b':
            replacement = u'\b';
            break;
        case u'u': {
            int value = 0;
            for (qsizetype k = i + 2; k < i + 6 && value >= 0; ++k)
                value = k < text.size() && hexDigit(text[k]) >= 0 ? value * 16 + hexDigit(text[k])
                                                                  : -1;
            if (value < 0) {
                // Only the backslash is copied here; the 'u' and whatever follows are copied as
                // plain characters by the next iterations.
                decoded += text[i];
                continue;
            }
            replacement = static_cast<char16_t>(value);
            consumed = 5;
            break;
        }
        default:
            // An unknown escape such as "\x" keeps its backslash; the letter after it is copied by
            // the next iteration.
            decoded += text[i];
            continue;
        }
        decoded += QChar(replacement);
        // Together with the loop's ++i this moves past the backslash and the characters the escape
        // used.
        i += consumed;
    }
    return decoded;
}

// A redirect stays on the web and never gives up encryption.
bool isAllowedRedirect(const QUrl& from, const QUrl& to)
{
    // http to https and https to https pass; only a step from https down to http, or to an address
    // IsWebAddress rejects, is refused.
    return IsWebAddress(to)
        && !(from.scheme() == QLatin1String("https") && to.scheme() == QLatin1String("http"));
}

// The answer's bytes, or none on any failure, on cancel, past the time limit or past the size cap.
// Runs a local event loop in the calling thread.
std::optional<QByteArray> download(const QUrl& address, const std::atomic<bool>& cancelled)
{
    // setAutoDeleteReplies(false) because the reply is owned by the unique_ptr below and deleted
    // by reset().
    QNetworkAccessManager manager;
    manager.setAutoDeleteReplies(false);
    QNetworkRequest request(address);
    // Caching is turned off both in the manager and in the request headers, so every lookup
    // reaches the service and an old answer is never reused.
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // With this policy a redirect is followed only once the redirected handler emits
    // redirectAllowed; that handler otherwise aborts through fail().
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // The transfer timeout ends a stalled transfer; the deadline checked by the poll timer limits
    // the lookup as a whole.
    request.setTransferTimeout(kLookupTimeLimitMs);

    QByteArray answer;
    bool failed = false;
    QUrl current = address;
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // abort() makes the reply finish, which quits the event loop; failed keeps any bytes already
    // read from being returned.
    const auto fail = [&] {
        failed = true;
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&](const QUrl& to) {
        if (!isAllowedRedirect(current, to))
            return fail();
        // Each hop is judged against the address just reached: http to https to http is refused at
        // the second step.
        current = to;
        Q_EMIT reply->redirectAllowed();
    });
    const auto readAvailable = [&] {
        if (failed)
            return;
        // Reads at most one byte past the cap, so an oversized answer shows up as kMaxAnswerSize +
        // 1 bytes without the rest of its body being read.
        answer += reply->read(kMaxAnswerSize + 1 - answer.size());
        if (answer.size() > kMaxAnswerSize)
            fail();
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), readAvailable);

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const QDeadlineTimer deadline(kLookupTimeLimitMs);
    QTimer poll;
    // Every kPollIntervalMs the cancel flag set by the destructor and the deadline are checked, so
    // a cancel takes effect within about 20 ms.
    QObject::connect(&poll, &QTimer::timeout, reply.get(), [&] {
        if (cancelled.load() || deadline.hasExpired())
            fail();
    });
    poll.start(kPollIntervalMs);
    // A reply that has already finished would never emit finished again, and the loop would then
    // never quit.
    if (!reply->isFinished())
        loop.exec();
    poll.stop();
    // Collects bytes that arrived together with finished and were not yet read by a readyRead
    // call.
    readAvailable();
    std::optional<QByteArray> result;
    // An empty answer counts as a failure, like an error or an abort.
    if (!failed && reply->error() == QNetworkReply::NoError && !answer.isEmpty())
        result = std::move(answer);
    // The reply goes before the handlers that it could still call.
    reply.reset();
    return result;
}

} // namespace

// Shared through shared_ptr by the object and its lookup thread, so it lives until both have let
// it go.
struct RatingLink::Lookup {
    // Set before the thread starts and only read afterwards.
    QUrl service;
    QString country;
    QString bundleID;
    // Main thread only: guards applicationLaunched against a second start and locks the setters
    // once set.
    bool started = false;

    // The atomics are the only fields written after the thread starts: the lookup sets the
    // identifier, the destructor sets cancelled, and lookupInProgress reads inProgress.
    std::atomic<quint64> appStoreID { 0 };
    std::atomic<bool> cancelled { false };
    std::atomic<bool> inProgress { false };

    void run();
};

void RatingLink::Lookup::run()
{
    // Checked again here because checkForConnectivityInBackground calls run() without going
    // through applicationLaunched.
    if (!IsWebAddress(service))
        return;
    QUrl address = service;
    QString path = address.path();
    // Trailing slashes are cut so that a base ending in "/" gets "/lookup" and not "//lookup".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    address.setPath(path + QStringLiteral("/lookup"));
    address.setFragment(QString());
    const quint64 knownID = appStoreID.load();
    // Example: with identifier 42 and country "us" the query is "country=us&id=42"; with 0 it asks
    // by the percent-encoded bundle identifier instead.
    const QByteArray query = "country=" + QUrl::toPercentEncoding(country)
        + (knownID != 0 ? "&id=" + QByteArray::number(knownID)
                        : "&bundleId=" + QUrl::toPercentEncoding(bundleID));
    // Every part of the query is already percent-encoded, so the strict parsing takes it without
    // changing it.
    address.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    const std::optional<QByteArray> bytes = download(address, cancelled);
    if (!bytes)
        return;
    // Invalid UTF-8 drops the whole answer rather than reading it with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return;
    const std::optional<QString> foundBundleID
        = valueForKeyInJSON(QStringLiteral("bundleId"), text);
    // The bundle identifier must match exactly; a store identifier that is already set, including
    // one given beforehand, is left untouched.
    if (!foundBundleID || *foundBundleID != bundleID || appStoreID.load() != 0)
        return;
    const std::optional<QString> trackID = valueForKeyInJSON(QStringLiteral("trackId"), text);
    quint64 expected = 0;
    // Replaces only 0, so the identifier is set at most once; a missing or unreadable trackId
    // stores 0, which changes nothing.
    appStoreID.compare_exchange_strong(expected, trackID ? leadingInteger(*trackID) : 0);
}

// m_mainThread is created in the constructing thread; the lookup thread posts its end to it
// through the event loop.
RatingLink::RatingLink(RatingAddresses addresses)
    : openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
    , m_mainThread(std::make_unique<QObject>())
    , m_lookup(std::make_shared<Lookup>())
    , m_ratingPage(addresses.ratingPage.trimmed())
{
    m_lookup->service = QUrl(addresses.lookupService.trimmed());
    m_lookup->country = localeCountryCode();
    m_lookup->bundleID = QString::fromLatin1(kBundleIdentifier);
}

RatingLink::~RatingLink()
{
    // Set before joining so that the download's poll aborts it and the thread ends soon after.
    m_lookup->cancelled = true;
    if (m_thread.joinable())
        m_thread.join();
}

void RatingLink::applicationLaunched()
{
    // started is set even without a lookup address, so later calls do nothing and the setters stay
    // locked.
    if (m_lookup->started)
        return;
    m_lookup->started = true;
    if (!IsWebAddress(m_lookup->service))
        return;
    // Set before the thread exists so that lookupInProgress() is true as soon as this call
    // returns.
    m_lookup->inProgress = true;
    // The thread holds the shared state, never the object itself; the object outlives the
    // thread, and the call it posts goes with the receiver if that is destroyed first.
    try {
        m_thread = std::thread([this, lookup = m_lookup, receiver = m_mainThread.get()] {
            lookup->run();
            // Cleared before the end is posted, so ratingPageChanged already sees
            // lookupInProgress() as false.
            lookup->inProgress = false;
            QMetaObject::invokeMethod(
                receiver,
                [this] {
                    if (ratingPageChanged)
                        ratingPageChanged();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // Without a thread there is no lookup, which only leaves the rating page without an id.
        m_lookup->inProgress = false;
    }
}

void RatingLink::checkForConnectivityInBackground()
{
    m_lookup->run();
}

bool RatingLink::lookupInProgress() const
{
    return m_lookup->inProgress.load();
}

std::optional<QString> RatingLink::valueForKeyInJSON(const QString& key, const QString& json)
{
    // Worked example: in {"bundleId":"a,b","trackId":7,"x":1} the first comma after "bundleId":
    // cuts "a; it opens a string without closing it, so the next comma gives "a,b" and the result
    // is a,b; "trackId" gives 7.
    const QString quotedKey = QLatin1Char('"') + key + QLatin1Char('"');
    const qsizetype keyAt = json.indexOf(quotedKey);
    if (keyAt < 0)
        return std::nullopt;
    const qsizetype colon = json.indexOf(QLatin1Char(':'), keyAt + quotedKey.size());
    if (colon < 0)
        return std::nullopt;
    qsizetype comma = json.indexOf(QLatin1Char(','), colon + 1);
    if (comma < 0)
        return std::nullopt;
    QString candidate = json.mid(colon + 1, comma - colon - 1).trimmed();
    // A string value that holds commas: extend to the comma after its closing quote.
    while (candidate.startsWith(QLatin1Char('"')) && !candidate.endsWith(QLatin1Char('"'))) {
        comma = json.indexOf(QLatin1Char(','), comma + 1);
        if (comma < 0)
            return std::nullopt;
        candidate = json.mid(colon + 1, comma - colon - 1).trimmed();
    }
    qsizetype first = 0;
    qsizetype last = candidate.size();
    // Strips every leading and trailing double quote, not just one pair.
    while (first < last && candidate[first] == QLatin1Char('"'))
        ++first;
    while (last > first && candidate[last - 1] == QLatin1Char('"'))
        --last;
    return decodeEscapes(candidate.mid(first, last - first));
}

std::optional<QUrl> RatingLink::ratingsURL() const
{
    QString page = m_ratingPage;
    // A page without "%1" is used as it is, whether or not an identifier has been found.
    if (page.contains(kPlaceholder)) {
        const quint64 identifier = appStoreID();
        if (identifier == 0)
            return std::nullopt;
        page.replace(kPlaceholder, QString::number(identifier));
    }
    const QUrl url(page);
    if (!IsWebAddress(url))
        return std::nullopt;
    return url;
}

bool RatingLink::hasRatingPage() const
{
    return ratingsURL().has_value();
}

void RatingLink::RateApplicationAction()
{
    // Nothing happens when there is no address or openUrl has been cleared.
    if (const std::optional<QUrl> url = ratingsURL(); url && openUrl)
        openUrl(*url);
}

quint64 RatingLink::appStoreID() const
{
    return m_lookup->appStoreID.load();
}

void RatingLink::setAppStoreID(quint64 identifier)
{
    // The thread reads country, bundle identifier and service without locking, so these fields may
    // change only before it can start.
    if (!m_lookup->started)
        m_lookup->appStoreID = identifier;
}

QString RatingLink::appStoreCountry() const
{
    return m_lookup->country;
}

void RatingLink::setAppStoreCountry(const QString& country)
{
    if (!m_lookup->started)
        m_lookup->country = country;
}

QString RatingLink::applicationBundleID() const
{
    return m_lookup->bundleID;
}

void RatingLink::setApplicationBundleID(const QString& bundleID)
{
    if (!m_lookup->started)
        m_lookup->bundleID = bundleID;
}
