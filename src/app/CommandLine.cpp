/*
 * Turns the argument list into a Parsed: a run with its Request, or a text to print with an exit
 * code. parse declares the options once and hands the same list to Qt's parser and to helpText, so
 * what is accepted and what is explained stay together. Values are then copied into the Request
 * and checked from top to bottom, first for lost bytes and then for their form and for options
 * that need or exclude one another. The first check that fails leaves through mistake, so a user
 * is told of one mistake at a time. Files are looked up here but not opened.
 */
#include "app/CommandLine.h"

#include "core/platform/TerminalText.h"
#include "core/route/AutoRun.h"
#include "core/route/FareRun.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace CommandLine {

namespace {

// Takes ASCII digits only: a sign, a space or a full-width digit fails, where QChar::isDigit would
// let the last one pass. With maxDigits 5, "00417" passes and "123456" fails. Empty text fails
// too, which is how an option given with an empty value is refused.
bool isDigits(const QString& text, int maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

/// A terminal's usual width.
constexpr int kHelpColumns = 80;

/// The help as Qt's would be, but wrapped to the columns of a terminal:
/// Qt counts characters, and a line of Japanese takes twice its count.
QString helpText(const QString& program, const QString& description,
                 const QList<QCommandLineOption>& options) {
    // Works in two passes over the options: the first finds the widest name column, the second
    // writes the rows, so that every description starts at the same column.
    QString text = QStringLiteral("使い方: ") + program + QStringLiteral(" [オプション]\n") +
                   terminal::wrap(description, kHelpColumns).join(QLatin1Char('\n')) +
                   QStringLiteral("\n\nオプション:\n");
    // Gives the left column of one row: a one-letter name gets one dash and a longer one two, so h
    // and help become "-h, --help", and data with its value name becomes "--data <DIR>".
    const auto namesOf = [](const QCommandLineOption& o) {
        QStringList names;
        for (const QString& n : o.names()) {
            names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        }
        QString line = names.join(QStringLiteral(", "));
        if (!o.valueName().isEmpty()) {
            line += QStringLiteral(" <") + o.valueName() + QLatin1Char('>');
        }
        return line;
    };
    int nameWidth = 0;
    for (const QCommandLineOption& o : options) {
        nameWidth = std::max(nameWidth, terminal::columns(namesOf(o)));
    }
    const QString indent(2, QLatin1Char(' '));
    // Two spaces of indent, the widest names and two spaces of gap. With the options of parse the
    // widest is "--capture-all <DIR>" at 19, so descriptions start at 2 + 19 + 2 = 23 and wrap
    // within 80 - 23 = 57 columns.
    const int column = static_cast<int>(indent.size()) + nameWidth + 2;
    for (const QCommandLineOption& o : options) {
        const QString names = namesOf(o);
        // The padding counts characters while nameWidth counts columns. The two agree as long as
        // option names and value names are ASCII, as those of parse are; "-h, --help" gets 23 - 2
        // - 10 = 11 spaces.
        text += indent + names + QString(column - indent.size() - names.size(), QLatin1Char(' '));
        const QStringList lines = terminal::wrap(o.description(), kHelpColumns - column);
        // Each further line of a description is led by column spaces, so it stands under the first
        // one.
        text +=
            lines.join(QLatin1Char('\n') + QString(column, QLatin1Char(' '))) + QLatin1Char('\n');
    }
    return text;
}

// Starts from a fresh Parsed, so whatever parse has already put into its own request is not handed
// on with the mistake. The reason comes before the help, on a line of its own.
Parsed mistake(const QString& help, const QString& what) {
    Parsed p;
    p.run = false;
    p.exitCode = 2;
    p.toStandardError = true;
    p.text = what + QLatin1Char('\n') + help;
    return p;
}

/// Qt gives the arguments as UTF-8 text, each byte that is not UTF-8 turned
/// into U+FFFD, so a name with such bytes cannot reach its file: it is
/// refused, saying why, rather than taken for a missing or a different file.
/// A name that really holds U+FFFD is still there under its text.
bool lostBytes(const QString& name) {
    return name.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(name);
}

// Ends without a line break, because mistake adds one before the help.
QString lostBytesText(const QString& option, const QString& name) {
    return option + QStringLiteral(" の名前に UTF-8 でない文字があるため、使えません: ") + name +
           QStringLiteral("\n名前を UTF-8 に直してください"
                          "（例: convmv -f cp932 -t utf8 --notest 名前）。");
}

} // namespace

// The order of the steps decides which answer wins: errors of syntax, then help, then version,
// then the checks of the values. The options stay as local objects because they are also the keys
// by which isSet and value are asked below.
Parsed parse(const QStringList& arguments) {
    QCommandLineParser parser;
    const QString description =
        QStringLiteral("運賃表示器（型番417）のシミュレーター。オプションがなければ、"
                       "設定ファイルのとおりに起動します。");
    // Help and version are ordinary options here, not Qt's addHelpOption and addVersionOption, so
    // their texts come from this function and travel back in Parsed.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("この説明を表示して終了します。"));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("バージョンを表示して終了します。"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("この実行で使う運賃データのフォルダ。"),
                                  QStringLiteral("DIR"));
    const QCommandLineOption route(
        QStringLiteral("route"),
        QStringLiteral("起動後にテンキーと同じように設定する系統（5桁まで）。"),
        QStringLiteral("N"));
    const QCommandLineOption section(
        QStringLiteral("section"),
        QStringLiteral("--route と一緒に設定する区間（3桁まで、既定は1）。"), QStringLiteral("S"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("この実行で読み書きする設定ファイル。"),
                                      QStringLiteral("FILE"));
    const QCommandLineOption capture(
        QStringLiteral("capture"),
        QStringLiteral("起動と最初の行の表示のあと、表示盤をPNG画像で保存して終了します。"),
        QStringLiteral("FILE"));
    const QCommandLineOption captureAll(
        QStringLiteral("capture-all"),
        QStringLiteral("--route の系統の停留所ごとに、表示盤をPNG画像（N-001.png …）で"
                       "フォルダに保存して終了します。"),
        QStringLiteral("DIR"));
    const QCommandLineOption transparent(
        QStringLiteral("transparent"),
        QStringLiteral("--capture と --capture-all の画像で、表示盤の外側（角）を透明にします"
                       "（アルファ付きPNG）。"));
    // The route run by itself.
    const QCommandLineOption autoRun(
        QStringLiteral("auto"),
        QStringLiteral("--route の系統を自動運転します（各停留所の放送のあとデータ送り）。"
                       "運賃データのフォルダに時刻表 Nrun.csv（stop,arrival,departure）が"
                       "あればその時刻に、なければ10秒ごとに進み、最後の停留所で終了します。"));
    const QCommandLineOption speed(QStringLiteral("speed"),
                                   QStringLiteral("--auto の速さ: 1、2、5、10（倍速、既定は1）。"),
                                   QStringLiteral("X"));
    const QCommandLineOption interval(
        QStringLiteral("interval"),
        QStringLiteral("--auto で時刻表を使わず、S秒ごとに進みます（1〜3600）。"),
        QStringLiteral("S"));
    const QCommandLineOption edit(
        QStringLiteral("edit"),
        QStringLiteral("起動後に「路線データの編集」を開きます。系統番号（5桁まで、運賃データの"
                       "フォルダの N.hy3 と Ntp.csv。なければ新しい路線）か、運賃データの"
                       "ファイル（N.hy3）を指定します。"),
        QStringLiteral("N|FILE"));
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("起動から終了まで、表示盤とこのプログラムの音を動画に録画します"
                       "（MP4。名前が .webm なら WebM）。"),
        QStringLiteral("FILE"));
    // An option has to be in this list to exist: the parser knows only these, and the help page
    // shows them in this order.
    const QList<QCommandLineOption> all{help,     version, data,       route,       section,
                                        settings, capture, captureAll, transparent, edit,
                                        autoRun,  speed,   interval,   record};
    parser.addOptions(all);
    // Made before parsing, since every mistake below needs it. first() must not be called on an
    // empty list, hence the fixed name for that case.
    const QString helpPage =
        helpText(arguments.isEmpty() ? QStringLiteral("417") : arguments.first(), description, all);

    // QCommandLineParser::parse only reports, where process would print and end the program
    // itself. As this comes before the help check, an unknown option beside --help is still a
    // mistake with exit code 2.
    if (!parser.parse(arguments)) {
        return mistake(helpPage, parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return mistake(helpPage, QStringLiteral("余分な引数があります: ") +
                                     parser.positionalArguments().join(QLatin1Char(' ')));
    }
    Parsed p;
    // Nothing about the values has been checked yet, so "--help --route abc" prints the help and
    // ends with 0.
    if (parser.isSet(help)) {
        p.run = false;
        p.text = helpPage;
        return p;
    }
    if (parser.isSet(version)) {
        p.run = false;
        p.text = QStringLiteral("417 ") + QLatin1String(kVersion) + QLatin1Char('\n');
        return p;
    }
    // An option that was not given leaves an empty text, and so does one given as "--settings=".
    // The checks below therefore ask isSet to tell the two apart.
    Request& r = p.request;
    r.dataFolder = parser.value(data);
    r.route = parser.value(route);
    r.section = parser.value(section);
    r.settingsFile = parser.value(settings);
    r.captureFile = parser.value(capture);
    r.captureFolder = parser.value(captureAll);
    r.editTarget = parser.value(edit);
    r.transparent = parser.isSet(transparent);
    r.autoRun = parser.isSet(autoRun);
    r.recordFile = parser.value(record);
    // Runs before the checks for folders and files, which would otherwise call such a name missing
    // and hide the real reason. Options not given have an empty name and pass.
    for (const auto& [option, name] : {std::pair{QStringLiteral("--data"), r.dataFolder},
                                       std::pair{QStringLiteral("--settings"), r.settingsFile},
                                       std::pair{QStringLiteral("--capture"), r.captureFile},
                                       std::pair{QStringLiteral("--capture-all"), r.captureFolder},
                                       std::pair{QStringLiteral("--edit"), r.editTarget},
                                       std::pair{QStringLiteral("--record"), r.recordFile}}) {
        if (lostBytes(name)) {
            return mistake(helpPage, lostBytesText(option, name));
        }
    }
    if (parser.isSet(data) && !QFileInfo(r.dataFolder).isDir()) {
        return mistake(helpPage, QStringLiteral("--data のフォルダがありません: ") + r.dataFolder);
    }
    if (parser.isSet(route) && !isDigits(r.route, FareRun::kRouteDigits)) {
        return mistake(helpPage, QStringLiteral("--route は5桁までの数字です: ") + r.route);
    }
    // Asked before the digits, so a lone --section is told about --route first. Without --section
    // the text stays empty; the 1 named in the help is not filled in here.
    if (parser.isSet(section) && !parser.isSet(route)) {
        return mistake(helpPage, QStringLiteral("--section は --route と一緒に指定します。"));
    }
    if (parser.isSet(section) && !isDigits(r.section, FareRun::kSectionDigits)) {
        return mistake(helpPage, QStringLiteral("--section は3桁までの数字です: ") + r.section);
    }
    if (parser.isSet(settings) && r.settingsFile.isEmpty()) {
        return mistake(helpPage, QStringLiteral("--settings にファイル名がありません。"));
    }
    if (parser.isSet(capture) && r.captureFile.isEmpty()) {
        return mistake(helpPage, QStringLiteral("--capture にファイル名がありません。"));
    }
    if (parser.isSet(captureAll) && r.captureFolder.isEmpty()) {
        return mistake(helpPage, QStringLiteral("--capture-all にフォルダ名がありません。"));
    }
    if (parser.isSet(captureAll) && !parser.isSet(route)) {
        return mistake(helpPage, QStringLiteral("--capture-all は --route と一緒に指定します。"));
    }
    if (parser.isSet(captureAll) && parser.isSet(capture)) {
        return mistake(helpPage,
                       QStringLiteral("--capture と --capture-all は一緒に指定できません。"));
    }
    if (r.transparent && !parser.isSet(capture) && !parser.isSet(captureAll)) {
        return mistake(helpPage,
                       QStringLiteral("--transparent は --capture か --capture-all と一緒に"
                                      "指定します。"));
    }
    // Digits win over a file: "123" is taken as a route number even if a file has that name, and
    // whether the route exists is not asked. "123456" is too long for a route, so it must be an
    // existing file.
    if (parser.isSet(edit) && !isDigits(r.editTarget, FareRun::kRouteDigits) &&
        !QFileInfo(r.editTarget).isFile()) {
        return mistake(helpPage, QStringLiteral("--edit は5桁までの系統番号か、運賃データのファイル"
                                                "です: ") +
                                     r.editTarget);
    }
    if (r.autoRun && !parser.isSet(route)) {
        return mistake(helpPage, QStringLiteral("--auto は --route と一緒に指定します。"));
    }
    if (r.autoRun && (parser.isSet(capture) || parser.isSet(captureAll))) {
        return mistake(helpPage, QStringLiteral("--auto は --capture、--capture-all と一緒に指定"
                                                "できません。"));
    }
    // Both options only shape an automatic run. The message takes the option's first name, so one
    // text serves for --speed and --interval.
    for (const QCommandLineOption* o : {&speed, &interval}) {
        if (parser.isSet(*o) && !r.autoRun) {
            return mistake(
                helpPage,
                QStringLiteral("--%1 は --auto と一緒に指定します。").arg(o->names().constFirst()));
        }
    }
    // Without --speed the Request keeps its own default of 1. A number that converts well, such as
    // 3, is still refused when isSpeed does not know it.
    if (parser.isSet(speed)) {
        bool ok = false;
        r.autoSpeed = parser.value(speed).toInt(&ok);
        if (!ok || !AutoRun::isSpeed(r.autoSpeed)) {
            return mistake(helpPage, QStringLiteral("--speed は 1、2、5、10 のどれかです: ") +
                                         parser.value(speed));
        }
    }
    if (parser.isSet(interval)) {
        const QString text = parser.value(interval);
        // Anything but one to four digits becomes 0, and the range check refuses it: "10000" and
        // "abc" both end as 0. A typed 0 is refused as well, because 0 in the Request means the
        // timetable. The cap of four digits also keeps toInt from overflowing; a maximum above
        // 9999 would need a larger one.
        r.autoInterval = isDigits(text, 4) ? text.toInt() : 0;
        if (r.autoInterval < 1 || r.autoInterval > AutoRun::kMaxIntervalS) {
            return mistake(helpPage, QStringLiteral("--interval は 1 から %1 までの秒数です: ")
                                             .arg(AutoRun::kMaxIntervalS) +
                                         text);
        }
    }
    if (parser.isSet(record) && r.recordFile.isEmpty()) {
        return mistake(helpPage, QStringLiteral("--record にファイル名がありません。"));
    }
    if (parser.isSet(record) && (parser.isSet(capture) || parser.isSet(captureAll))) {
        return mistake(helpPage, QStringLiteral("--record は --capture、--capture-all と一緒に"
                                                "指定できません。"));
    }
    // Reached only when every check has passed; run is still true, the exit code 0 and the text
    // empty.
    return p;
}

} // namespace CommandLine
