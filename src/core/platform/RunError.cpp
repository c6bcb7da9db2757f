/*
 * Turns run-time error numbers into the Japanese wording of error boxes. One table holds the
 * descriptions; errorDescription searches it, and the RunError constructor falls back on that
 * search when it is given no description. unhandledErrorText does no lookup: it puts the
 * description it is given below a heading with the number.
 */
#include "core/platform/RunError.h"

namespace platform {

namespace {

struct ErrorText {
    int number;
    const char* description;
};

// One wording for each number, whichever module meets it.
const ErrorText kErrorTexts[] = {
    {err::kOverflow, "オーバーフローしました。"},
    {err::kOutOfMemory, "メモリが不足しています。"},
    {err::kSubscript, "インデックスが有効範囲にありません。"},
    {err::kTypeMismatch, "型が一致しません。"},
    {err::kOutOfStack, "スタック領域が不足しています。"},
    {err::kInternal, "内部エラーです。"},
    {err::kBadFileName, "ファイル名または番号が不正です。"},
    {err::kFileNotFound, "ファイルが見つかりません。"},
    {err::kDeviceIo, "デバイス I/O エラーです。"},
    {err::kDiskFull, "ディスクの空き容量が不足しています。"},
    {err::kInputPastEnd, "ファイルにこれ以上データがありません。"},
    {err::kDeviceUnavailable, "デバイスが準備されていません。"},
    {err::kPermissionDenied, "書き込みできません。"},
    {err::kPathFileAccess, "パス名が無効です。"},
    {err::kPathNotFound, "パスが見つかりません。"},
    {err::kObjectNotSet, "オブジェクト変数または With ブロック変数が設定されていません。"},
    {err::kBadFileFormat, "ファイル形式が不正です。"},
    {err::kNoSuchElement, "コントロール配列の要素が存在しません。"},
    {err::kInvalidPropertyValue, "プロパティの値が不正です。"},
    {err::kInvalidPicture, "ピクチャが不正です。"},
};

} // namespace

QString unhandledErrorText(int number, const QString& description) {
    return QStringLiteral("実行時エラー '%1':\r\n\r\n").arg(number) + description;
}

QString errorDescription(int number) {
    for (const ErrorText& t : kErrorTexts) {
        if (t.number == number) {
            return QString::fromUtf8(t.description);
        }
    }
    // Reached for a number the table lacks, so the result is never empty.
    return QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。");
}

// what() carries only the plain "error 6" form; the Japanese text travels in description().
RunError::RunError(int number, const QString& description)
    : std::runtime_error(QStringLiteral("error %1").arg(number).toStdString()), m_number(number),
      m_description(description.isEmpty() ? errorDescription(number) : description) {}

} // namespace platform
