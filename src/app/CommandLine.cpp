#include "app/CommandLine.h"

#include "core/route/FareRun.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <utility>

namespace CommandLine {

namespace {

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

Parsed mistake(const QCommandLineParser& parser, const QString& what) {
    Parsed p;
    p.run = false;
    p.exitCode = 2;
    p.toStandardError = true;
    p.text = what + QLatin1Char('\n') + parser.helpText();
    return p;
}

/// Qt gives the arguments as UTF-8 text, each byte that is not UTF-8 turned
/// into U+FFFD, so a name with such bytes cannot reach its file: it is
/// refused, saying why, rather than taken for a missing or a different file.
/// A name that really holds U+FFFD is still there under its text.
bool lostBytes(const QString& name) {
    return name.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(name);
}

QString lostBytesText(const QString& option, const QString& name) {
    return option + QStringLiteral(" の名前に UTF-8 でない文字があるため、使えません: ") + name +
           QStringLiteral("\n名前を UTF-8 に直してください"
                          "（例: convmv -f cp932 -t utf8 --notest 名前）。");
}

} // namespace

Parsed parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("運賃表示器（型番417）のシミュレーター。オプションがなければ、"
                       "設定ファイルのとおりに起動します。"));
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
    parser.addOptions(
        {help, version, data, route, section, settings, capture, captureAll, edit, record});

    if (!parser.parse(arguments)) {
        return mistake(parser, parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return mistake(parser, QStringLiteral("余分な引数があります: ") +
                                   parser.positionalArguments().join(QLatin1Char(' ')));
    }
    Parsed p;
    if (parser.isSet(help)) {
        p.run = false;
        p.text = parser.helpText();
        return p;
    }
    if (parser.isSet(version)) {
        p.run = false;
        p.text = QStringLiteral("417 ") + QLatin1String(kVersion) + QLatin1Char('\n');
        return p;
    }
    Request& r = p.request;
    r.dataFolder = parser.value(data);
    r.route = parser.value(route);
    r.section = parser.value(section);
    r.settingsFile = parser.value(settings);
    r.captureFile = parser.value(capture);
    r.captureFolder = parser.value(captureAll);
    r.editTarget = parser.value(edit);
    r.recordFile = parser.value(record);
    for (const auto& [option, name] : {std::pair{QStringLiteral("--data"), r.dataFolder},
                                       std::pair{QStringLiteral("--settings"), r.settingsFile},
                                       std::pair{QStringLiteral("--capture"), r.captureFile},
                                       std::pair{QStringLiteral("--capture-all"), r.captureFolder},
                                       std::pair{QStringLiteral("--edit"), r.editTarget},
                                       std::pair{QStringLiteral("--record"), r.recordFile}}) {
        if (lostBytes(name)) {
            return mistake(parser, lostBytesText(option, name));
        }
    }
    if (parser.isSet(data) && !QFileInfo(r.dataFolder).isDir()) {
        return mistake(parser, QStringLiteral("--data のフォルダがありません: ") + r.dataFolder);
    }
    if (parser.isSet(route) && !isDigits(r.route, FareRun::kRouteDigits)) {
        return mistake(parser, QStringLiteral("--route は5桁までの数字です: ") + r.route);
    }
    if (parser.isSet(section) && !parser.isSet(route)) {
        return mistake(parser, QStringLiteral("--section は --route と一緒に指定します。"));
    }
    if (parser.isSet(section) && !isDigits(r.section, FareRun::kSectionDigits)) {
        return mistake(parser, QStringLiteral("--section は3桁までの数字です: ") + r.section);
    }
    if (parser.isSet(settings) && r.settingsFile.isEmpty()) {
        return mistake(parser, QStringLiteral("--settings にファイル名がありません。"));
    }
    if (parser.isSet(capture) && r.captureFile.isEmpty()) {
        return mistake(parser, QStringLiteral("--capture にファイル名がありません。"));
    }
    if (parser.isSet(captureAll) && r.captureFolder.isEmpty()) {
        return mistake(parser, QStringLiteral("--capture-all にフォルダ名がありません。"));
    }
    if (parser.isSet(captureAll) && !parser.isSet(route)) {
        return mistake(parser, QStringLiteral("--capture-all は --route と一緒に指定します。"));
    }
    if (parser.isSet(captureAll) && parser.isSet(capture)) {
        return mistake(parser,
                       QStringLiteral("--capture と --capture-all は一緒に指定できません。"));
    }
    if (parser.isSet(edit) && !isDigits(r.editTarget, FareRun::kRouteDigits) &&
        !QFileInfo(r.editTarget).isFile()) {
        return mistake(parser, QStringLiteral("--edit は5桁までの系統番号か、運賃データのファイル"
                                              "です: ") +
                                   r.editTarget);
    }
    if (parser.isSet(record) && r.recordFile.isEmpty()) {
        return mistake(parser, QStringLiteral("--record にファイル名がありません。"));
    }
    if (parser.isSet(record) && (parser.isSet(capture) || parser.isSet(captureAll))) {
        return mistake(parser, QStringLiteral("--record は --capture、--capture-all と一緒に"
                                              "指定できません。"));
    }
    return p;
}

} // namespace CommandLine
