#include "files/TorvexDoc.h"

#include "config/Profile.h"
#include "model/StepExpansion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <algorithm>
#include <cstring>

namespace torvex {

namespace {

// The name of an unnamed condition as files store it; the title shows it translated.
const QString kUntitled = QStringLiteral("無題");
QString UntitledTitle() {
    return QCoreApplication::translate("TorvexDoc", "無題");
}
const QString kRecentSection = QStringLiteral("Recent File List");
const int kRecentCount = 4;

QString Native(const QString& strPath) {
    return QDir::toNativeSeparators(strPath);
}

// The message for a save that failed, chosen from what the file system says.
QString SaveFailureText(const QString& strPath) {
    QFileInfo info(strPath);
    QFileInfo folder(info.absolutePath());
    if ((info.exists() && (!info.isWritable() || info.isDir())) || (folder.exists() && !folder.isWritable()))
        return QCoreApplication::translate("TorvexDoc",
                                           "%1 は使用中または読み取り専用のため、書き込めません。")
            .arg(Native(strPath));
    QStorageInfo storage(info.absolutePath());
    if (storage.isValid() && storage.bytesAvailable() < 64 * 1024)
        return QCoreApplication::translate("TorvexDoc",
                                           "出力先のディスク ドライブの空き容量が不足しています。");
    return QCoreApplication::translate("TorvexDoc", "ドキュメントの保存に失敗しました。");
}

// A file read front to back through one reused buffer. A walk through a
// mapping stalls on every page it comes to; a read copies the bytes into a
// buffer whose pages stay mapped and mostly cached, and the read and the walk
// of its copy take some 40 % less time.
class CReadAhead {
public:
    explicit CReadAhead(QFile& file) : m_file(file), m_nSize(file.size()) {}

    // At least nWant unread bytes in the buffer, or all that the file has
    // left; a read made for it fills the buffer to nFill unread bytes. False
    // when the file gives fewer bytes than it had (it changed meanwhile).
    bool Hold(qint64 nWant, qint64 nFill) {
        const qint64 nHave = Size();
        if (nHave >= nWant || AtEnd()) return true;
        const qint64 nTotal = std::min(std::max(nWant, nFill), m_nSize - Position());
        if (m_nPos > 0) {
            std::memmove(m_buffer.data(), m_buffer.constData() + m_nPos, size_t(nHave));
            m_nBase += m_nPos;
            m_nPos = 0;
        }
        m_buffer.resize(qsizetype(nTotal));
        const qint64 nRead = nTotal - nHave;
        return m_file.seek(m_nBase + nHave) && m_file.read(m_buffer.data() + nHave, nRead) == nRead;
    }
    // Whether the buffer reaches the end of the file.
    bool AtEnd() const { return m_nBase + m_buffer.size() >= m_nSize; }
    const char* Data() const { return m_buffer.constData() + m_nPos; }
    qint64 Size() const { return m_buffer.size() - m_nPos; }
    // Where the unread bytes start in the file.
    qint64 Position() const { return m_nBase + m_nPos; }
    void Skip(qint64 n) {
        if (n <= Size()) {
            m_nPos += n;
            return;
        }
        m_nBase = Position() + n;
        m_nPos = 0;
        m_buffer.clear();
    }

private:
    QFile& m_file;
    const qint64 m_nSize;
    QByteArray m_buffer;
    qint64 m_nBase = 0; // where the buffer starts in the file
    qint64 m_nPos = 0;  // the first unread byte of the buffer
};

bool SameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

CTorvexDoc::CTorvexDoc(QObject* pParent) : QObject(pParent), m_strTitle(UntitledTitle()) {
    m_settingStandard.Reset(false);
    m_settingManual.Reset(true);
}

QStringList CTorvexDoc::DataFileFilters() {
    return {QStringLiteral("TORVEX Files (*.tvx)"),
            QCoreApplication::translate("TorvexDoc", "すべてのファイル (*)")};
}

QStringList CTorvexDoc::SequenceFileFilters() {
    return {QStringLiteral("TORVEX Sequence Files (*.tvxs)"),
            QCoreApplication::translate("TorvexDoc", "すべてのファイル (*)")};
}

void CTorvexDoc::SetMachine(uint32_t ulMachineType, int32_t nHWVersion) {
    m_ulMachineType = ulMachineType;
    m_nHWVersion = nHWVersion;
}

void CTorvexDoc::SetModifiedFlag(bool bModified) {
    if (m_bModified == bModified) return;
    m_bModified = bModified;
    emit modifiedChanged(bModified);
}

void CTorvexDoc::SetPathName(const QString& strPath, bool bAddToRecent) {
    QFileInfo info(strPath);
    m_strPathName = info.absoluteFilePath();
    m_strTitle = info.fileName();
    m_settingManual.m_strTestName = ConditionNameOf(strPath);
    if (bAddToRecent && m_bKeepRecent) AddRecentFile(m_strPathName);
    emit titleChanged();
    emit manualNameChanged();
}

void CTorvexDoc::ClearPathName() {
    m_strPathName.clear();
    m_strTitle = UntitledTitle();
    m_settingManual.m_strTestName = kUntitled;
    emit titleChanged();
    emit manualNameChanged();
}

int64_t CTorvexDoc::ManualStepTotal() const {
    return CountSteps(m_settingManual);
}

void CTorvexDoc::ExpandManual() {
    ExpandSteps(m_settingManual);
    m_nCurStep = 0;
}

bool CTorvexDoc::OnNewDocument() {
    if (!SaveModified()) return false;
    NewDocument();
    return true;
}

void CTorvexDoc::NewDocument() {
    m_strPathName.clear();
    m_strTitle = UntitledTitle();
    SetModifiedFlag(false);
    for (CSettingData* pCond : {&m_settingManual, &m_settingStandard}) {
        pCond->m_ulMachineType = m_ulMachineType;
        pCond->m_nHWVersion = m_nHWVersion;
        pCond->Reset(pCond == &m_settingManual);
    }
    ExpandManual();
    ExpandSteps(m_settingStandard);
    emit titleChanged();
    emit manualConditionReplaced();
    emit standardConditionReplaced();
}

bool CTorvexDoc::OpenDocument(const QString& strPath) {
    // Only on MANUAL does the file replace the document (see ReadDocument).
    if (m_nTab == TAB_MANUAL) {
        if (!m_strPathName.isEmpty() && SameFile(strPath, m_strPathName) && !m_bModified) return true;
        if (!SaveModified()) return false;
    }
    return ReadDocument(strPath);
}

bool CTorvexDoc::LoadBytes(const QString& strPath, QFile& file, QByteArray& bytes) {
    QFileInfo info(strPath);
    if (!info.exists()) {
        Tell(QCoreApplication::translate(
                 "TorvexDoc",
                 "%1\nこのファイルが見つかりません。\nパスとファイル名が正しいかどうか確認してださい。")
                 .arg(Native(strPath)));
        return false;
    }
    file.setFileName(strPath);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        Tell(QCoreApplication::translate("TorvexDoc", "ドキュメントを開くことに失敗しました。"));
        return false;
    }
    const qint64 nSize = file.size();
    if (nSize == 0) return true;
    if (uchar* p = file.map(0, nSize)) {
        bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(p), qsizetype(nSize));
        return true;
    }
    bytes = file.readAll();
    if (bytes.size() != nSize) {
        Tell(QCoreApplication::translate("TorvexDoc", "ドキュメントを開くことに失敗しました。"));
        return false;
    }
    return true;
}

bool CTorvexDoc::ReadDocument(const QString& strPath) {
    QFile file;
    QByteArray bytes;
    if (!LoadBytes(strPath, file, bytes)) return false;

    // An empty file is not read at all: the open counts as done.
    if (!bytes.isEmpty()) {
        CArchiveReader ar(bytes);
        auto pCond = std::make_unique<CSettingData>();
        std::vector<CExecData> steps;
        const int32_t r = ReadDataFile(ar, m_ulMachineType, *pCond, steps);
        if (r == READ_MALFORMED) {
            Tell(ReadResultMessage(r));
            m_bLoadFailed = 1;
            // On the SEQUENCE tab the file was only ever meant for the sequence
            // list: the MANUAL work stays.
            if (m_nTab != TAB_SEQUENCE) NewDocument();
            return false;
        }
        if (r != READ_OK) {
            m_bLoadFailed = 1;
            Tell(ReadResultMessage(r));
            return false;
        }
        m_bLoadFailed = 0;
        pCond->m_strTestName = ConditionNameOf(strPath);
        pCond->m_listExec = std::move(steps);
        if (m_nTab == TAB_MANUAL) {
            m_settingManual = *pCond;
        } else if (m_nTab == TAB_SEQUENCE) {
            if (m_sequence.AddEntry(std::move(pCond))) emit sequenceChanged();
        }
    } else {
        m_bLoadFailed = 0;
        // The open counts as done, but the operator must not think a test came with it.
        Tell(QCoreApplication::translate("TorvexDoc",
                                         "%1 は空のファイルです。試験条件は読み込まれませんでした。")
                 .arg(QFileInfo(strPath).fileName()));
    }

    // Only a file opened as the MANUAL test becomes the document's file. On the
    // other tabs the document stays bound to its own file: taking the read
    // file's path would make the next Save write the MANUAL condition over the
    // test just added to the sequence.
    if (m_nTab != TAB_MANUAL) return true;
    SetPathName(strPath);
    SetModifiedFlag(false);
    ExpandManual();
    emit manualConditionReplaced();
    return true;
}

bool CTorvexDoc::AddEntryFromFile() {
    const QString path =
        m_pDialog->OpenFileName(QCoreApplication::translate("TorvexDoc", "開く"), DataFileFilters());
    if (path.isEmpty()) return false;
    const bool bModified = m_bModified;
    const bool bRead = ReadDocument(path);
    SetModifiedFlag(bModified);
    return bRead;
}

template <class Fn> bool CTorvexDoc::WriteAtomically(const QString& strPath, Fn writeItems) {
    QFileInfo info(strPath);
    // Replacing a file through a rename would get past its write protection.
    if (info.exists() && (!info.isWritable() || !info.isFile())) {
        Tell(SaveFailureText(strPath));
        return false;
    }
    QSaveFile file(strPath);
    // Unbuffered, so a short write shows in the count written: buffered, a
    // write cut short by the file system could still commit a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        Tell(SaveFailureText(strPath));
        return false;
    }
    CArchiveWriter ar(&file);
    writeItems(ar);
    if (!ar.Flush() || !file.commit()) {
        const QString text = SaveFailureText(strPath); // before the temporary file goes
        file.cancelWriting();
        Tell(text);
        return false;
    }
    return true;
}

bool CTorvexDoc::SaveDataFile(const QString& strPath, bool bAddToRecent) {
    if (!WriteAtomically(strPath, [this](CArchiveWriter& ar) { WriteDataFile(m_settingManual, ar); }))
        return false;
    SetPathName(strPath, bAddToRecent);
    SetModifiedFlag(false);
    return true;
}

bool CTorvexDoc::Save() {
    if (!m_strPathName.isEmpty()) {
        QFileInfo info(m_strPathName);
        if (info.isFile() && info.isWritable()) return SaveDataFile(m_strPathName);
    }
    return SaveAs();
}

bool CTorvexDoc::SaveAs() {
    const QString proposed = m_strPathName.isEmpty() ? m_strTitle + QStringLiteral(".tvx") : m_strPathName;
    const QString path = m_pDialog->SaveFileName(QCoreApplication::translate("TorvexDoc", "名前を付けて保存"),
                                                 proposed, DataFileFilters(), QStringLiteral("tvx"));
    if (path.isEmpty()) return false;
    return SaveDataFile(path);
}

bool CTorvexDoc::SaveModified() {
    if (!m_bModified) return true;
    const QString name =
        m_strPathName.isEmpty() ? m_strTitle + QStringLiteral(".tvx") : QFileInfo(m_strPathName).fileName();
    switch (m_pDialog->AskYesNoCancel(
        QCoreApplication::translate("TorvexDoc", "%1 への変更を保存しますか?").arg(name))) {
    case COperatorDialog::Yes:
        return Save();
    case COperatorDialog::No:
        return true;
    default:
        return false;
    }
}

bool CTorvexDoc::SaveSequenceModified() {
    // An empty list has nothing to save (and could not be saved).
    if (!m_bSequenceModified || m_sequence.Count() == 0) return true;
    const QString name = m_sequence.m_strSeqPath.isEmpty()
                             ? QCoreApplication::translate("TorvexDoc", "無題.tvxs")
                             : QFileInfo(m_sequence.m_strSeqPath).fileName();
    switch (m_pDialog->AskYesNoCancel(
        QCoreApplication::translate("TorvexDoc", "%1 への変更を保存しますか?").arg(name))) {
    case COperatorDialog::Yes:
        return SaveSequence();
    case COperatorDialog::No:
        return true;
    default:
        return false;
    }
}

bool CTorvexDoc::SaveSequence() {
    if (m_sequence.Count() == 0) return false;
    if (m_sequence.m_strSeqPath.isEmpty()) return SaveSequenceAs();
    return WriteSequenceFile(m_sequence.m_strSeqPath);
}

bool CTorvexDoc::SaveSequenceAs() {
    if (m_sequence.Count() == 0) return false;
    const QString path =
        m_pDialog->SaveFileName(QCoreApplication::translate("TorvexDoc", "名前を付けて保存"), UntitledTitle(),
                                SequenceFileFilters(), QStringLiteral("tvxs"));
    if (path.isEmpty() || !WriteSequenceFile(path)) return false;
    m_sequence.m_strSeqPath = QFileInfo(path).absoluteFilePath();
    emit sequencePathChanged();
    return true;
}

bool CTorvexDoc::LoadSequence(bool* pbApplied) {
    if (pbApplied) *pbApplied = false;
    const QString path =
        m_pDialog->OpenFileName(QCoreApplication::translate("TorvexDoc", "開く"), SequenceFileFilters());
    if (path.isEmpty() || !SaveSequenceModified()) return false;
    return ReadSequenceFile(path, pbApplied);
}

bool CTorvexDoc::ReadSequenceFile(const QString& strPath, bool* pbApplied) {
    if (pbApplied) *pbApplied = false;
    m_bSequenceMode = 1;
    QFile file;
    QByteArray bytes;
    const bool bLoaded = LoadBytes(strPath, file, bytes);
    SequenceEntries entries;
    int32_t r = READ_OK;
    if (bLoaded && !bytes.isEmpty()) {
        CArchiveReader ar(bytes);
        r = torvex::ReadSequenceFile(ar, m_ulMachineType, entries);
    }
    m_bSequenceMode = 0;
    if (!bLoaded) return false;
    if (r != READ_OK) {
        // A sequence file that cannot be read changes nothing, not even the
        // MANUAL condition.
        m_bLoadFailed = 1;
        Tell(ReadResultMessage(r));
        return false;
    }
    m_bLoadFailed = 0;
    if (entries.empty() && m_sequence.Count() > 0) return true;
    if (!entries.empty()) m_sequence.Replace(std::move(entries));
    if (pbApplied) *pbApplied = true;
    m_sequence.Select(0);
    m_bSequenceModified = 0;
    m_sequence.m_bLogWritten = 0;
    m_sequence.m_strSeqPath = QFileInfo(strPath).absoluteFilePath();
    m_nCurStep = 0;
    emit sequenceChanged();
    emit sequencePathChanged();
    return true;
}

bool CTorvexDoc::ForEachSequenceEntry(const QString& strPath, const SequenceEntryFn& fnEntry,
                                      bool bCheckFirst) {
    QFile file;
    QByteArray bytes;
    if (!LoadBytes(strPath, file, bytes)) return false;
    if (bytes.isEmpty()) return true;
    const auto failed = [this](int32_t r) {
        m_bLoadFailed = r != READ_OK;
        if (r != READ_OK) Tell(ReadResultMessage(r));
        return r != READ_OK;
    };
    if (!bCheckFirst) return !failed(WalkEntries(file, bytes, fnEntry, nullptr));
    // The check finds where each entry lies; they are then read again one at a
    // time into one buffer.
    std::vector<qint64> bounds;
    if (failed(WalkEntries(file, bytes, nullptr, &bounds))) return false;
    return !failed(ReadEntriesFrom(file, bounds, fnEntry));
}

int32_t CTorvexDoc::WalkEntries(QFile& file, const QByteArray& bytes, const SequenceEntryFn& fnEntry,
                                std::vector<qint64>* pBounds) {
    // Entries the program writes take well under a megabyte. A larger one is
    // read where the whole file lies, so that a length gone wrong does not
    // make the buffer grow to the rest of the file.
    constexpr qint64 kChunk = 1024 * 1024;
    constexpr qint64 kMaxBuffer = 16 * kChunk;
    CReadAhead in(file);
    qint64 nLargest = 1; // the largest item so far
    // One item (the head, then each entry) read from the buffer. Cut short by
    // the buffer's end, it reads as malformed: it is then read again with
    // more bytes, and finally where the whole file lies.
    const auto readItem = [&](const auto& fnRead) -> int32_t {
        // Room for the largest item so far, so that an item is seldom read twice.
        qint64 nWant = nLargest;
        while (nWant <= kMaxBuffer) {
            if (!in.Hold(nWant, std::clamp(4 * nWant, kChunk, kMaxBuffer))) return READ_MALFORMED;
            CArchiveReader ar(in.Data(), in.Size());
            const int32_t r = fnRead(ar);
            if (r == READ_MALFORMED && !in.AtEnd()) {
                nWant = 2 * in.Size();
                continue;
            }
            if (r == READ_OK) {
                in.Skip(ar.Position());
                nLargest = std::max(nLargest, ar.Position());
            }
            return r;
        }
        const qint64 nAt = std::min<qint64>(in.Position(), bytes.size());
        CArchiveReader ar(bytes.constData() + nAt, bytes.size() - nAt);
        const int32_t r = fnRead(ar);
        if (r == READ_OK) in.Skip(ar.Position());
        return r;
    };
    int32_t nCount = 0;
    int32_t r = readItem([&](CArchiveReader& ar) { return ReadSequenceHead(ar, nCount); });
    if (r == READ_OK && pBounds) pBounds->push_back(in.Position());
    for (int32_t i = 0; r == READ_OK && i < nCount; ++i) {
        CSettingData cond;
        r = readItem([&](CArchiveReader& ar) {
            cond = CSettingData(); // a second try starts afresh
            return fnEntry ? ReadSequenceEntry(ar, m_ulMachineType, cond)
                           : CheckSequenceEntry(ar, m_ulMachineType, cond);
        });
        if (r != READ_OK) break;
        if (pBounds) pBounds->push_back(in.Position());
        if (fnEntry) fnEntry(i, nCount, cond);
    }
    return r;
}

int32_t CTorvexDoc::ReadEntriesFrom(QFile& file, const std::vector<qint64>& bounds,
                                    const SequenceEntryFn& fnEntry) {
    const int32_t nCount = int32_t(bounds.size()) - 1;
    QByteArray buffer;
    for (int32_t i = 0; i < nCount; ++i) {
        const qint64 nBegin = bounds[size_t(i)];
        const qint64 nBytes = bounds[size_t(i) + 1] - nBegin;
        buffer.resize(qsizetype(nBytes));
        // A file changed since the check reads as malformed.
        if (!file.seek(nBegin) || file.read(buffer.data(), nBytes) != nBytes) return READ_MALFORMED;
        CArchiveReader entry(buffer.constData(), nBytes);
        CSettingData cond;
        const int32_t r = ReadSequenceEntry(entry, m_ulMachineType, cond);
        if (r != READ_OK) return r;
        if (entry.Remaining() != 0) return READ_MALFORMED;
        fnEntry(i, nCount, cond);
    }
    return READ_OK;
}

bool CTorvexDoc::WriteSequenceFile(const QString& strPath) {
    m_bSequenceMode = 1;
    const bool bWritten = WriteAtomically(
        strPath, [this](CArchiveWriter& ar) { torvex::WriteSequenceFile(m_sequence.m_listEntry, ar); });
    m_bSequenceMode = 0;
    if (bWritten) m_bSequenceModified = 0;
    return bWritten;
}

QStringList CTorvexDoc::RecentFiles() const {
    QStringList list;
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString path = ReadProfileValue(kRecentSection, QStringLiteral("File%1").arg(i), QString());
        if (!path.isEmpty()) list.append(path);
    }
    return list;
}

void CTorvexDoc::AddRecentFile(const QString& strPath) {
    QStringList list = RecentFiles();
    list.removeAll(strPath);
    list.prepend(strPath);
    for (int i = 1; i <= kRecentCount; ++i)
        WriteProfileValue(kRecentSection, QStringLiteral("File%1").arg(i),
                          i <= list.size() ? list[i - 1] : QString());
}

} // namespace torvex
