/*
 * Implements `torvex ports`. It parses --port and --format, adds any --port paths to the search
 * through CRsBasicProtocol::SetExtraPorts, and then takes ListSerialPorts' entries in search
 * order. Each entry becomes an indented text block from Describe, or one machine-readable record
 * from WriteRecord, whose fields must follow the header names given in RunPorts. Past usage
 * errors, the exit code depends only on whether some entry's access is PORT_ACCESS_OK.
 */
#include "cli/Commands.h"
#include "instrument/PortList.h"
#include "instrument/RsBasicProtocol.h"
#include "results/RecordListing.h"

namespace torvex {

namespace {

const char* kUsage = "Usage: torvex ports [--port PATH]... [--format tsv|csv|json]\n"
                     "\n"
                     "Lists every serial port the program searches for the TORVEX, in the order\n"
                     "it searches them: the number, the device, what the system tells about it\n"
                     "(description, USB vendor and product id, serial number), its stable name\n"
                     "under /dev/serial/by-id/ (give that to --port: it stays the same when the\n"
                     "adapter is plugged into another socket), and whether you may open it; if\n"
                     "not, why and what to do, worked out without opening the port.\n"
                     "\n"
                     "  --port PATH    also list this device, as `torvex run --port` and\n"
                     "                 `torvex_pilot --port` would search it (repeatable)\n"
                     "  --format FORM  one record per port for programs: tsv, csv (a header line\n"
                     "                 first) or json (JSON Lines). Fields: number, device,\n"
                     "                 description, manufacturer, usb_id (vvvv:pppp), serial_number,\n"
                     "                 stable_names (separated by spaces), access (ok, missing,\n"
                     "                 not_in_group, relogin, denied, busy, not_serial), reason,\n"
                     "                 action; a value the port does not have is empty or null\n"
                     "\n"
                     "The environment variables TORVEX_PORTS and TORVEX_PORTS_ONLY change the\n"
                     "list as they change the search.\n"
                     "\n"
                     "Exit codes: 0 at least one port may be opened, 1 none may (or there is\n"
                     "none), 2 wrong usage.\n";

// Four lowercase hex digits with leading zeros, so 0x1a gives "001a" and a vendor and product pair
// reads like "001a:0b2c".
QString Hex4(uint16_t u) {
    return QString("%1").arg(u, 4, 16, QLatin1Char('0'));
}

// A header line with number and device, then indented "key: value" lines; a value that is empty
// gives no line at all, so facts a port lacks simply do not appear.
QString Describe(const SERIAL_PORT_ENTRY& entry) {
    QString text = QString("%1  %2\n").arg(entry.m_nNumber).arg(entry.m_strPath);
    auto line = [&text](const QString& strKey, const QString& strValue) {
        // The negative width pads the key with its colon to 14 characters, left-aligned, so every
        // value starts in the same column.
        if (!strValue.isEmpty()) text += QString("    %1 %2\n").arg(strKey + ':', -14).arg(strValue);
    };
    line("description", entry.m_strDescription);
    line("manufacturer", entry.m_strManufacturer);
    // Shown only when m_bUsbIds is set, whatever the id values themselves are.
    if (entry.m_bUsbIds) line("USB id", Hex4(entry.m_uVendorId) + ':' + Hex4(entry.m_uProductId));
    line("serial number", entry.m_strSerialNumber);
    // Each stable name gets its own line, with the key repeated.
    for (const QString& strName : entry.m_listStableNames)
        line("stable name", strName);
    // An openable port shows no reason or action; otherwise reason and action each appear, unless
    // empty.
    if (entry.m_access.m_eAccess == PORT_ACCESS_OK) {
        line("access", "may be opened");
    } else {
        line("access", "cannot be opened: " + entry.m_access.m_strReason);
        line("what to do", entry.m_access.m_strAction);
    }
    return text;
}

// PORT_ACCESS_NOT_SERIAL breaks out to the shared final return, so it and any value not listed
// here both come out as "not_serial".
QString AccessName(PORT_ACCESS eAccess) {
    switch (eAccess) {
    case PORT_ACCESS_OK:
        return QStringLiteral("ok");
    case PORT_ACCESS_MISSING:
        return QStringLiteral("missing");
    case PORT_ACCESS_NOT_IN_GROUP:
        return QStringLiteral("not_in_group");
    case PORT_ACCESS_RELOGIN:
        return QStringLiteral("relogin");
    case PORT_ACCESS_DENIED:
        return QStringLiteral("denied");
    case PORT_ACCESS_BUSY:
        return QStringLiteral("busy");
    case PORT_ACCESS_NOT_SERIAL:
        break;
    }
    return QStringLiteral("not_serial");
}

// Writes fields in the same order as the header names in RunPorts; adding or moving one means
// changing both. Number, device and access always carry a value, and every other field is written
// as null when its text is empty.
void WriteRecord(CRecordListing& out, const SERIAL_PORT_ENTRY& entry) {
    const auto text = [&out](const QString& str) {
        if (str.isEmpty())
            out.Null();
        else
            out.Text(str);
    };
    out.Number(entry.m_nNumber);
    out.Text(entry.m_strPath);
    text(entry.m_strDescription);
    text(entry.m_strManufacturer);
    // Without USB ids the text is empty, so the field is null rather than "0000:0000".
    text(entry.m_bUsbIds ? Hex4(entry.m_uVendorId) + ':' + Hex4(entry.m_uProductId) : QString());
    text(entry.m_strSerialNumber);
    // An empty name list joins to an empty string and so becomes null.
    text(entry.m_listStableNames.join(' '));
    out.Text(AccessName(entry.m_access.m_eAccess));
    text(entry.m_access.m_strReason);
    text(entry.m_access.m_strAction);
    out.EndRecord();
}

} // namespace

int RunPorts(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PATH"));
    parser.addOptions({port, kFormatOption});
    // ParseCommand gives kGoOn to continue, or the exit code to return at once.
    if (const int nExit = ParseCommand("ports", parser, args, kUsage); nExit != kGoOn) return nExit;
    int nFormat = STEP_FORMAT_TABLE;
    // Starts as the human-readable table; ReadStepFormat may replace it from --format and fails on
    // a form it does not know.
    if (!ReadStepFormat("ports", parser, nFormat)) return EXIT_USAGE;
    if (!parser.positionalArguments().isEmpty())
        return UsageError("ports",
                          QString("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // Must come before ListSerialPorts, so that the --port devices are part of the list just as
    // they would be part of a run's search.
    CRsBasicProtocol::SetExtraPorts(parser.values(port));

    const QList<SERIAL_PORT_ENTRY> entries = ListSerialPorts();
    int nUsable = 0;
    for (const SERIAL_PORT_ENTRY& entry : entries)
        if (entry.m_access.m_eAccess == PORT_ACCESS_OK) ++nUsable;
    // With a record format the header is written even when no port is found, and the result is
    // still exit code 1.
    if (nFormat != STEP_FORMAT_TABLE) {
        CRecordListing out(nFormat,
                           {"number", "device", "description", "manufacturer", "usb_id", "serial_number",
                            "stable_names", "access", "reason", "action"},
                           WriteOut);
        out.WriteHeader();
        for (const SERIAL_PORT_ENTRY& entry : entries)
            WriteRecord(out, entry);
        return nUsable > 0 ? EXIT_OK : EXIT_FAILED;
    }
    // Only the table form prints this hint, since an empty record list is already clear to a
    // program.
    if (entries.isEmpty()) {
        Out("No serial port found. Plug in the TORVEX's cable (or its USB serial adapter), or name\n"
            "the device with --port PATH.\n");
        return EXIT_FAILED;
    }
    QString text;
    for (const SERIAL_PORT_ENTRY& entry : entries)
        text += Describe(entry);
    Out(text);
    return nUsable > 0 ? EXIT_OK : EXIT_FAILED;
}

} // namespace torvex
