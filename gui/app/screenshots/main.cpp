// Renders every dialog of the program to PNG files, for looking at them
// without a display: torvex_screens OUTPUT_FOLDER [--size WxH | --fit] [--lang ja|en]
// (run with QT_QPA_PLATFORM=offscreen). Beside each picture NAME.png, NAME.txt
// lists the texts its widgets show, one a line (line breaks within a text as
// "\n"); reach.txt says which controls of the run panel, the lists and the
// tab bar each picture of the main window has in reach.
#include "config/CalibrationSetting.h"
#include "config/ContactDefaults.h"
#include "config/IniKeys.h"
#include "config/InstrumentLink.h"
#include "config/Language.h"
#include "config/Profile.h"
#include "config/TestProperty.h"
#include "eut/EutMonitor.h"
#include "files/TabCode.h"
#include "files/TorvexDoc.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/MainFrame.h"
#include "gui/app/SplashDlg.h"
#include "gui/app/TorvexView.h"
#include "gui/app/TypeSelectDlg.h"
#include "gui/app/screenshots/Reach.h"
#include "gui/app/screenshots/VisibleTexts.h"
#include "gui/config/NoticeCalibrationDlg.h"
#include "gui/config/SettingsDlg.h"
#include "gui/journal/HistoryDlg.h"
#include "gui/results/ExecListDlg.h"
#include "gui/results/JudgeDlg.h"
#include "gui/screens/SequenceListDlg.h"
#include "gui/widgets/Fonts.h"
#include "gui/widgets/MessageBoxDialog.h"
#include "gui/widgets/Pictures.h"
#include "gui/widgets/ScreenFit.h"
#include "instrument/TorvexCntl.h"
#include "run/SequenceListLogic.h"
#include "session/Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

using namespace torvex;

namespace {

bool Save(QWidget& widget, const QString& strFolder, const QString& strName) {
    widget.show();
    QApplication::processEvents();
    const QString path = strFolder + QLatin1Char('/') + strName + QStringLiteral(".png");
    bool bSaved = widget.grab().save(path);
    QFile texts(strFolder + QLatin1Char('/') + strName + QStringLiteral(".txt"));
    bSaved &= texts.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& text : VisibleTexts(&widget)) {
        QString line = text;
        line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        texts.write(line.toUtf8() + '\n');
    }
    bSaved &= texts.error() == QFileDevice::NoError;
    std::printf("%s %s\n", bSaved ? "wrote" : "FAILED", qPrintable(path));
    widget.hide();
    return bSaved;
}

// Every picture on one sheet, at twice its size, on light and dark grounds.
QPixmap PictureSheet() {
    const QList<QPixmap> pictures = {StartPlayPicture(),
                                     StartPausePicture(),
                                     StopPicture(),
                                     LinePicture(true, true),
                                     LinePicture(false, true),
                                     LinePicture(true, false),
                                     LinePicture(false, false),
                                     LampPicture(true),
                                     LampPicture(false),
                                     ProgramIconPicture(64),
                                     GroupPicture(GROUP_PICTURE_VOLTAGE),
                                     GroupPicture(GROUP_PICTURE_FREQUENCY),
                                     GroupPicture(GROUP_PICTURE_TIME),
                                     GroupPicture(GROUP_PICTURE_COUPLING),
                                     GroupPicture(GROUP_PICTURE_SPECIAL),
                                     LoadFolderPicture()};
    const int nCell = 140;
    QPixmap sheet(nCell * 8, nCell * 2 + 240);
    sheet.fill(QColor(240, 240, 240));
    QPainter painter(&sheet);
    for (int i = 0; i < pictures.size(); ++i) {
        const QPixmap big = pictures[i].scaled(pictures[i].size() * 2);
        const QPoint cell((i % 8) * nCell, (i / 8) * nCell);
        painter.drawPixmap(cell + QPoint((nCell - big.width()) / 2, (nCell - big.height()) / 2), big);
    }
    painter.drawPixmap(20, nCell * 2 + 10, SplashPicture());
    return sheet;
}

// The pictures, the start-up dialogs, the judgment, a question, the file
// dialog, the history and the SETTINGS page, each on its own.
bool SaveDialogs(const QString& folder, const QString& strHome) {
    bool bOk = true;
    {
        const QString path = folder + QStringLiteral("/pictures.png");
        const bool bSaved = PictureSheet().save(path);
        std::printf("%s %s\n", bSaved ? "wrote" : "FAILED", qPrintable(path));
        bOk &= bSaved;
    }
    {
        int32_t bNotConnected = 0;
        CTypeSelectDlg dialog(bNotConnected);
        bOk &= Save(dialog, folder, QStringLiteral("type_select"));
    }
    {
        auto* pSplash = new CSplashDlg;
        pSplash->adjustSize();
        bOk &= Save(*pSplash, folder, QStringLiteral("splash"));
        pSplash->CloseSplash();
    }
    {
        CAboutDlg about;
        bOk &= Save(about, folder, QStringLiteral("about"));
    }
    {
        CCalibrationSetting calib;
        calib.m_nNextYear = 2020;
        calib.m_nNextMonth = 2;
        calib.m_nNextDay = 29;
        const QDateTime now = QDateTime::currentDateTime();
        calib.IsNoticeDue(now);
        CNoticeCalibrationDlg notice(calib, now);
        bOk &= Save(notice, folder, QStringLiteral("notice_calibration"));
    }
    {
        CJudgeDlg judge(JUDGE_FAIL, QStringLiteral("EUT reset at 2 kV"));
        bOk &= Save(judge, folder, QStringLiteral("judge"));
    }
    {
        // A step the EUT monitor saw fail and recover: its summary and anomalies.
        STEP_EUT step;
        step.nCriterion = EUT_B;
        step.msEnd = 60000;
        step.anomalies = {EUT_ANOMALY{1, 1200, 2400, QStringLiteral("FAIL output at 2000 V"), true}};
        CJudgeDlg judge(JUDGE_PASS, QString(), nullptr, EutStepLines(step));
        bOk &= Save(judge, folder, QStringLiteral("judge_eut"));
    }
    {
        // A question as the program asks it, with Qt's own buttons.
        QMessageBox box(QMessageBox::Question, QStringLiteral("TORVEX_Pilot"),
                        QCoreApplication::translate("TorvexDoc", "%1 への変更を保存しますか?")
                            .arg(QCoreApplication::translate("TorvexDoc", "無題.tvxs")),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        bOk &= Save(box, folder, QStringLiteral("question"));
    }
    {
        // Qt's own file dialog, as an open or save of a data file shows it.
        QFileDialog files(nullptr, QCoreApplication::translate("TorvexDoc", "開く"), strHome);
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setNameFilters(CTorvexDoc::DataFileFilters());
        files.resize(760, 460);
        bOk &= Save(files, folder, QStringLiteral("file_dialog"));
    }
    {
        qputenv("TORVEX_PORTS_ONLY", "1");
        CMessageBoxDialog dialog;
        CSession session(dialog);
        CHistoryDlg history(session.Journal(), dialog);
        bOk &= Save(history, folder, QStringLiteral("history"));
    }
    {
        qputenv("TORVEX_PORTS_ONLY", "1");
        CMessageBoxDialog dialog;
        CSession session(dialog);
        session.Calibration().Load();
        session.SetMachineType(1);
        session.SetNotConnected(true);
        CSettingsDlg page(session);
        // The area the page gets in the main window.
        page.resize(1340, 640);
        bOk &= Save(page, folder, QStringLiteral("settings"));
    }
    return bOk;
}

// What each picture of the main window has in reach, one line a picture.
class CReachList {
public:
    void Add(const QString& strName, const std::vector<REACH_ITEM>& items) {
        QStringList out;
        int nIn = 0;
        for (const REACH_ITEM& item : items) {
            if (item.bInReach)
                ++nIn;
            else
                out << (item.bNever ? QStringLiteral("*") : QString()) + item.strName;
        }
        m_nInReach += nIn;
        m_nControls += int(items.size());
        m_lines
            << QStringLiteral("%1\t%2/%3\t%4").arg(strName).arg(nIn).arg(items.size()).arg(out.join(", "));
    }
    bool Write(const QString& strPath) const {
        QStringList lines = m_lines;
        lines << QStringLiteral("in reach: %1 of %2 (* marks one of the run panel or the tab bar)")
                     .arg(m_nInReach)
                     .arg(m_nControls);
        QFile file(strPath);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write((lines.join('\n') + '\n').toUtf8()) > 0;
    }

private:
    QStringList m_lines;
    int m_nInReach = 0, m_nControls = 0;
};

void Settle(CMainFrame& frame) {
    frame.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The main window on each tab without an instrument, MANUAL with a plan and
// SEQUENCE with a sequence file, and reach.txt.
bool SaveMainWindow(const QString& folder, const QSize& windowSize, bool bFit) {
    qputenv("TORVEX_PORTS_ONLY", "1");
    CMessageBoxDialog dialog;
    CSession session(dialog);
    session.Calibration().Load();
    session.SetMachineType(1);
    CTorvexDoc& doc = session.Doc();
    doc.NewDocument();
    CMainFrame frame(session);
    if (!bFit) frame.resize(windowSize);
    CReachList reach;
    bool bOk = true;
    auto saveMain = [&](const QString& strName) {
        frame.show();
        QApplication::processEvents();
        reach.Add(strName, RunControlsReach(*frame.View()));
        return Save(frame, folder, strName);
    };
    const char* names[] = {"main_standard", "main_manual", "main_sequence", "main_settings"};
    for (int tab = TAB_STANDARD; tab <= TAB_SETTINGS; ++tab) {
        frame.View()->SelectTab(tab);
        Settle(frame);
        bOk &= saveMain(QString::fromLatin1(names[tab]));
    }
    // MANUAL with a plan of many steps, some judged, the fourth one current.
    {
        CSettingData& c = doc.m_settingManual;
        c.m_ulPola = 3;
        c.m_valVolt = VALUE_STRUCT{VALUE_VARIABLE, 500, 0, 0, 0, {1, 1, 1, 1, 0}, {250, 500, 1000, 2000, 0}};
        c.m_valFreq = VALUE_STRUCT{VALUE_VARIABLE, 5000, 0, 0, 0, {1, 1, 0, 0, 0}, {5000, 100000, 0, 0, 0}};
        frame.View()->SelectTab(TAB_MANUAL);
        frame.View()->RefreshManual();
        for (size_t i = 0; i < c.m_listExec.size() && i < 7; ++i)
            c.m_listExec[i].m_nJudge = i == 5 ? JUDGE_FAIL : JUDGE_PASS;
        frame.View()->StepList()->FillList(c.m_listExec);
        frame.View()->StepList()->SelectRow(7);
        Settle(frame);
        bOk &= saveMain(QStringLiteral("main_manual_plan"));
        // The same plan watched by the EUT monitor: each judged step's
        // criterion, the EUT lamp beside the run panel's.
        for (size_t i = 0; i < c.m_listExec.size() && i < 7; ++i)
            c.m_listExec[i].m_nEutCriterion = i == 5 ? EUT_C : i >= 3 ? EUT_B : EUT_A;
        EUT_SETTING eut;
        eut.m_strSource = QStringLiteral("tcp:192.168.0.20:5000");
        eut.m_strFail = QStringLiteral("FAIL");
        session.Eut().Configure(eut, false);
        frame.View()->StepList()->FillList(c.m_listExec);
        frame.View()->StepList()->SelectRow(7);
        Settle(frame);
        bOk &= saveMain(QStringLiteral("main_manual_eut"));
        session.Eut().Configure(EUT_SETTING());
        doc.NewDocument();
        frame.View()->RefreshManual();
    }
    // The SEQUENCE tab with a loaded sequence file, its second entry selected.
    frame.View()->SelectTab(TAB_SEQUENCE);
    const QString examples = QStringLiteral(TORVEX_SOURCE_DIR "/examples/");
    if (doc.ReadSequenceFile(examples + QStringLiteral("two_tests.tvxs"))) {
        CSequenceListLogic& logic = frame.View()->SequenceList()->Logic();
        doc.m_sequence.Entry(0)->m_listExec[0].m_nJudge = JUDGE_PASS;
        logic.Activate();
        logic.OnSelect(1);
        Settle(frame);
        bOk &= saveMain(QStringLiteral("main_sequence_loaded"));
        logic.OnSelect(0);
        bOk &= saveMain(QStringLiteral("main_sequence_entry1"));
    }
    return reach.Write(folder + QStringLiteral("/reach.txt")) && bOk;
}

} // namespace

int main(int argc, char** argv) {
    // A private settings file: previews never change the user's settings.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));

    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString lang, error;
    if (!TakeLanguageOption(args, lang, error)) {
        std::fprintf(stderr, "torvex_screens: %s\n", qPrintable(error));
        return 2;
    }
    InstallLanguage(lang);
    InstallFontSubstitutions();
    if (args.size() > 1 && args[0] == QLatin1String("--icon")) // the icon file the install rules ship
        return ProgramIconPicture(256).save(args[1]) ? 0 : 1;
    const QString folder = !args.isEmpty() ? args[0] : QStringLiteral("screens");
    // --size WxH: the main window's size in logical pixels; --fit: the size the
    // program gives it on the screen (a small display, or a scaled one, which
    // has fewer logical pixels; the offscreen platform's configfile sets it);
    // the program's own size otherwise.
    QSize windowSize(1366, 768);
    bool bFit = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--fit")) bFit = true;
        if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            const QStringList wh = args[i + 1].split(QLatin1Char('x'));
            if (wh.size() == 2) windowSize = QSize(wh[0].toInt(), wh[1].toInt());
        }
    }
    QDir().mkpath(folder);
    bool bOk = true;
    KeepDialogsOnScreen();

    WriteContactDefaults();
    WriteProfileValue(INI_SECTION_MACHINE_TYPE, INI_KEY_MACHINE_TYPE_CALIBRATION, QStringLiteral("1"));
    WriteProfileValue(INI_SECTION_MACHINE_TYPE, INI_KEY_MACHINE_SERIAL, QStringLiteral("K2-000123"));
    // The log folder as an operator's machine shows it, not the temporary home
    // (these pictures illustrate the manual).
    WriteProfileValue(INI_SECTION_PROPERTY, INI_KEY_FOLDER,
                      QStringLiteral("/home/operator/Documents/Kelvora/TORVEX_Pilot/LOG/"));

    bOk &= SaveDialogs(folder, home.path());
    bOk &= SaveMainWindow(folder, windowSize, bFit);
    return bOk ? 0 : 1;
}
