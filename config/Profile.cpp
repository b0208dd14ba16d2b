#include "config/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <ctime>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace torvex {

namespace {

const qsizetype kMaxValueLength = 519;
// A settings file is a few kilobytes; anything this large is not ours.
const qint64 kMaxFileSize = 1024 * 1024;

// The path, and whether its folder exists (false: blocked by a file, or no
// configuration folder at all).
QString BuildPath(bool* pbFolderOk) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) {
        *pbFolderOk = false;
        return QString();
    }
    const QString folder = base + QStringLiteral("/Kelvora/TORVEX_Pilot");
    *pbFolderOk = CreateFolders(folder);
    return folder + QStringLiteral("/TORVEX_Pilot.ini");
}

// Unusable: read, but not settings text. Unreadable: it could not even be
// read, so what it holds is unknown and it must not be replaced.
enum class FileState { Missing, Usable, Unusable, Unreadable, Blocked };

FileState CheckFile(const QString& path, QByteArray* pContent, QString* pstrError = nullptr) {
    QFileInfo info(path);
    if (!info.exists()) return FileState::Missing;
    if (info.isDir()) return FileState::Blocked;
    if (!info.isFile() || info.size() > kMaxFileSize) return FileState::Unusable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (pstrError) *pstrError = file.errorString();
        return FileState::Unreadable;
    }
    QByteArray content = file.read(kMaxFileSize + 1);
    if (content.size() > kMaxFileSize || content.contains('\0')) return FileState::Unusable;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(content); // decoding happens on conversion
    Q_UNUSED(text);
    if (decoder.hasError()) return FileState::Unusable;
    if (pContent) *pContent = std::move(content);
    return FileState::Usable;
}

// The settings file is read and written line by line, as typed: a key's value
// is the text after '=' with the spaces around it taken off. QSettings' own
// INI reader would take ';' as the start of a comment, a backslash as an
// escape, quotes as its own and a comma as a list ("Smith; Jones" would read
// as "Smith", "C:\temp\new" with a tab and a line break).
//
// Values this program writes keep the form earlier versions wrote through
// QSettings (quoted where QSettings quotes, '"' and '\' escaped), so files go
// on reading the same both ways. Such a value is recognised as exactly what
// that form makes of some text without control characters; anything else
// reads as it stands.

bool HasControl(QStringView text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The text decoded from the written form; nothing when text is not in it.
std::optional<QString> FromWrittenForm(QStringView text) {
    QStringView body = text;
    if (body.size() >= 2 && body.front() == u'"' && body.back() == u'"') body = body.mid(1, body.size() - 2);
    QString value;
    value.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'"') return std::nullopt;
        if (c == u'\\') {
            if (++i == body.size() || (body[i] != u'"' && body[i] != u'\\')) return std::nullopt;
            value += body[i];
        } else {
            value += c;
        }
    }
    if (value.startsWith(QLatin1String("@@")))
        value.remove(0, 1);
    else if (value.startsWith(u'@')) // QSettings' mark of another type ("@Rect(...)")
        return std::nullopt;
    return value;
}

QString ValueOf(const QString& strRaw) {
    const std::optional<QString> decoded = FromWrittenForm(strRaw);
    if (decoded && !HasControl(*decoded) && ToWrittenForm(*decoded) == strRaw) return *decoded;
    return strRaw;
}

// One line of the file: a section header, a key line or anything else.
struct INI_LINE {
    QStringView m_text;   // without its line end
    QString m_strSection; // header: the section it opens
    QString m_strKey;     // key line: its key
    bool m_bHeader = false;
};

QString DecodedText(const QByteArray& content) {
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF))) // an editor's byte order mark
        text.remove(0, 1);
    return text;
}

INI_LINE ScanLine(QStringView rawLine) {
    INI_LINE l;
    l.m_text = rawLine.endsWith(u'\r') ? rawLine.chopped(1) : rawLine;
    const QStringView line = l.m_text.trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
        l.m_bHeader = true;
        l.m_strSection = line.mid(1, line.size() - 2).trimmed().toString();
        return l;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && !line.startsWith(u';') && !line.startsWith(u'#'))
        l.m_strKey = line.left(eq).trimmed().toString();
    return l;
}

// The value of every key, by section and key.
using Values = QHash<std::pair<QString, QString>, QString>;

Values ParseValues(const QByteArray& content) {
    const QString text = DecodedText(content);
    Values values;
    std::optional<QString> section; // none before the first section line
    for (QStringView rawLine : QStringView(text).split(QLatin1Char('\n'))) {
        const INI_LINE l = ScanLine(rawLine);
        if (l.m_bHeader) {
            section = l.m_strSection;
        } else if (section && !l.m_strKey.isEmpty()) { // the last one counts
            const QStringView line = l.m_text.trimmed();
            values.insert({*section, l.m_strKey},
                          ValueOf(line.mid(line.indexOf(u'=') + 1).trimmed().toString()));
        }
    }
    return values;
}

// content with key set to strLine's value: the key's line replaced where it
// stands (its last one, which is the one read), else added to its section
// among its keys in order, else a new section at the end. Every other line
// stays byte for byte.
QByteArray WithLine(const QByteArray& content, const QString& strSection, const QString& strKey,
                    const QString& strLine) {
    const bool bBom = content.startsWith("\xEF\xBB\xBF");
    const QString text = DecodedText(content);
    QList<QStringView> lines;
    if (!text.isEmpty()) lines = QStringView(text).split(QLatin1Char('\n'));
    const bool bEndsWithBreak = text.endsWith(u'\n');
    if (bEndsWithBreak) lines.removeLast();
    // New lines end as the file's first line does.
    const QString cr = !lines.isEmpty() && lines.first().endsWith(u'\r') ? QStringLiteral("\r") : QString();

    qsizetype nReplace = -1, nInsert = -1;
    std::optional<QString> section;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const INI_LINE l = ScanLine(lines[i]);
        if (l.m_bHeader) {
            section = l.m_strSection;
            if (*section == strSection) nInsert = i + 1;
        } else if (section && *section == strSection && !l.m_strKey.isEmpty()) {
            if (l.m_strKey == strKey) nReplace = i;
            // Keys in order, as QSettings keeps them: a new one after the last smaller.
            if (l.m_strKey < strKey) nInsert = i + 1;
        }
    }
    QStringList out;
    out.reserve(lines.size() + 3);
    for (QStringView line : lines)
        out << line.toString();
    bool bBreakAtEnd = bEndsWithBreak;
    if (nReplace >= 0) {
        out[nReplace] = strLine + cr;
    } else if (nInsert >= 0) {
        out.insert(nInsert, strLine + cr);
        bBreakAtEnd = bBreakAtEnd || nInsert == lines.size();
    } else {
        if (!out.isEmpty()) out << cr;
        out << u'[' + strSection + u']' + cr << strLine + cr;
        bBreakAtEnd = true;
    }
    QString result = out.join(u'\n');
    if (bBreakAtEnd) result += u'\n';
    return (bBom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + result.toUtf8();
}

// What tells one version of the file from another: a change by this program,
// an editor or a copy always changes the size, the inode or the status change
// time (which no program can set back).
struct FILE_STAMP {
    bool m_bExists = false;
    qint64 m_nSize = 0;
    qint64 m_nModifiedNs = 0;
    qint64 m_nChangedNs = 0;
    quint64 m_uInode = 0;
    quint64 m_uDevice = 0;
    bool operator==(const FILE_STAMP&) const = default;
};

qint64 Nanoseconds(const timespec& ts) {
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

FILE_STAMP StampOf(const QString& path) {
    FILE_STAMP stamp;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return stamp;
    stamp.m_bExists = true;
    stamp.m_nSize = st.st_size;
    stamp.m_nModifiedNs = Nanoseconds(st.st_mtim);
    stamp.m_nChangedNs = Nanoseconds(st.st_ctim);
    stamp.m_uInode = st.st_ino;
    stamp.m_uDevice = st.st_dev;
    return stamp;
}

qint64 NowNs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return Nanoseconds(ts);
}

// File times have a coarse grain (a clock tick on most file systems, two
// seconds on some): a change this close to the moment the file was read may
// leave the stamp as it was, so until then the bytes themselves are compared.
const qint64 kStampGrainNs = 2000000000;

// The settings file as last parsed. Reading it anew for every value made a
// large file slow to use; it is parsed again only when its stamp changed.
struct PROFILE_CACHE {
    QString m_strPath;
    FILE_STAMP m_stamp;
    bool m_bUsable = false;
    QByteArray m_content;
    qint64 m_nReadAtNs = 0; // when m_content was known to be the file's
    Values m_values;
};

std::mutex g_cacheMutex;
std::optional<PROFILE_CACHE> g_cache;

void LoadCache(PROFILE_CACHE& cache, const QString& path) {
    cache = PROFILE_CACHE();
    cache.m_strPath = path;
    cache.m_nReadAtNs = NowNs();
    cache.m_stamp = StampOf(path);
    if (CheckFile(path, &cache.m_content) != FileState::Usable) return;
    cache.m_values = ParseValues(cache.m_content);
    cache.m_bUsable = true;
    // Changed while it was read: parse it again at the next read.
    if (StampOf(path) != cache.m_stamp) cache.m_stamp.m_nSize = -1;
}

// The cache of the file at path, parsed again when the file changed.
PROFILE_CACHE& CurrentCache(const QString& path) {
    if (!g_cache || g_cache->m_strPath != path) {
        g_cache.emplace();
        LoadCache(*g_cache, path);
        return *g_cache;
    }
    PROFILE_CACHE& cache = *g_cache;
    const FILE_STAMP stamp = StampOf(path);
    if (stamp != cache.m_stamp) {
        LoadCache(cache, path);
    } else if (stamp.m_bExists && stamp.m_nChangedNs >= cache.m_nReadAtNs - kStampGrainNs) {
        const qint64 nNow = NowNs();
        QFile file(path);
        const QByteArray content =
            file.open(QIODevice::ReadOnly) ? file.read(kMaxFileSize + 1) : QByteArray();
        if (content == cache.m_content && StampOf(path) == stamp)
            cache.m_nReadAtNs = nNow;
        else
            LoadCache(cache, path);
    }
    return cache;
}

// The name a file that is not settings is kept under: TORVEX_Pilot.ini.bad,
// or .bad.2, .bad.3 … when earlier ones are there.
QString FreeAsideName(const QString& path) {
    QString aside = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".bad.%1").arg(n);
    return aside;
}

// Cut without splitting a surrogate pair.
QString CutValue(const QString& value) {
    if (value.size() <= kMaxValueLength) return value;
    qsizetype n = kMaxValueLength;
    if (value.at(n - 1).isHighSurrogate()) --n;
    return value.left(n);
}

} // namespace

bool CreateFolders(const QString& strPath) {
    if (strPath.isEmpty()) return false;
    QFileInfo info(strPath);
    if (info.exists()) return info.isDir();
    return QDir().mkpath(strPath) && QFileInfo(strPath).isDir();
}

QString ProfilePath() {
    bool bFolderOk = false;
    return BuildPath(&bFolderOk);
}

QString ReadProfileValue(const QString& strSection, const QString& strKey, const QString& strDefault) {
    bool bFolderOk = false;
    const QString path = BuildPath(&bFolderOk);
    if (!bFolderOk) return strDefault;
    const std::lock_guard<std::mutex> lock(g_cacheMutex);
    PROFILE_CACHE& cache = CurrentCache(path);
    if (!cache.m_bUsable) return strDefault;
    const auto it = cache.m_values.constFind({strSection, strKey});
    if (it == cache.m_values.constEnd()) return strDefault;
    return CutValue(*it);
}

void WriteProfileValue(const QString& strSection, const QString& strKey, const QString& strValue) {
    bool bFolderOk = false;
    const QString path = BuildPath(&bFolderOk);
    if (!bFolderOk) return;
    QByteArray content;
    switch (CheckFile(path, &content)) {
    case FileState::Blocked:
    case FileState::Unreadable: // what it holds is unknown: it is left alone
        return;
    case FileState::Unusable:
        // Keep what was there for whoever wants to look at it, beside any
        // file kept so before; the program goes on with a fresh file.
        if (!QFile::rename(path, FreeAsideName(path))) return;
        content.clear();
        break;
    case FileState::Missing:
    case FileState::Usable:
        break;
    }
    QSaveFile file(path); // written whole and synced to disk, or not at all
    if (file.open(QIODevice::WriteOnly)) {
        file.write(WithLine(content, strSection, strKey, strKey + u'=' + ToWrittenForm(strValue)));
        file.commit();
    }
    const std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache.reset();
}

QString ToWrittenForm(const QString& strValue) {
    // QSettings' INI form of a text (its iniEscapedString): a leading '@'
    // doubled, '"' and '\\' escaped, control characters as C escapes (a hex
    // digit right after \\0 or \\x.. escaped too), and the whole in quotes
    // when it holds ';', ',' or '=' or begins or ends with a space.
    const QString text = strValue.startsWith(u'@') ? u'@' + strValue : strValue;
    QString out;
    out.reserve(text.size() + 2);
    bool bQuotes = false, bEscapeHexDigit = false;
    static const char kHex[] = "0123456789abcdef";
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u';' || c == u',' || c == u'=') bQuotes = true;
        if (bEscapeHexDigit && c < 0x80 && std::isxdigit(c)) {
            out += QStringLiteral("\\x") + QString::number(c, 16);
            continue;
        }
        bEscapeHexDigit = false;
        switch (c) {
        case u'\0':
            out += QLatin1String("\\0");
            bEscapeHexDigit = true;
            break;
        case u'\a':
            out += QLatin1String("\\a");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\v':
            out += QLatin1String("\\v");
            break;
        case u'"':
        case u'\\':
            out += u'\\';
            out += qc;
            break;
        default:
            if (c <= 0x1F) {
                out += QLatin1String("\\x");
                out += QLatin1Char(kHex[c >> 4]);
                out += QLatin1Char(kHex[c & 0xF]);
                bEscapeHexDigit = true;
            } else {
                out += qc;
            }
        }
    }
    if (bQuotes || out.startsWith(u' ') || out.endsWith(u' ')) out = u'"' + out + u'"';
    return out;
}

QString ProfileProblem() {
    bool bFolderOk = false;
    const QString path = BuildPath(&bFolderOk);
    if (!bFolderOk) return QString();
    QString error;
    switch (CheckFile(path, nullptr, &error)) {
    case FileState::Unreadable:
        return QCoreApplication::translate(
                   "Profile", "設定ファイル %1 を読めません（%2）。既定の設定で動作し、"
                              "このファイルには書き込みません。ファイルの権限を確認してください。")
            .arg(QDir::toNativeSeparators(path), error);
    case FileState::Unusable:
        return QCoreApplication::translate(
                   "Profile", "設定ファイル %1 の内容は設定として読めません。既定の設定で動作します。"
                              "次に設定を保存するとき、このファイルは名前に .bad を付けて残します。")
            .arg(QDir::toNativeSeparators(path));
    default:
        return QString();
    }
}

} // namespace torvex
