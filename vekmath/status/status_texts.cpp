// Message texts of the library's own status codes.
#include "status/status_texts.h"

namespace vekmath {
namespace {

// Each entry is the detail part that follows the code line; the ring-length code repeats the
// logger-file text word for word.
constexpr CodeText<int32_t> kOwnTexts[] = {
    {kStatusParameter, "エラー内容 = パラメータエラー。\nSetupSamplingのパラメータが異常です\n"},
    {kStatusOverwritten,
     "エラー内容 = リングバッファオーバーラン(The unread data was overwritten.)\n"
     "ReadBlockで読み出す前のデータが上書きされました。それまでに読み出したデータは正常です。\n"},
    {kStatusClock,
     "エラー内容 = 下記の条件が成り立っていません。\n"
     "サンプリングクロック　≧　スキャンクロック　×　取り込みチャネル数　＋　１(μsec)\n"},
    {kStatusDaqmxMissing,
     "エラー内容 = Ruk635,Ruk634,Ruk657,Ruk656で必要なDLLがロードできません。\n"
     "必要なライブラリ(DAQmx)がインストールされているかを確認してください。\n"},
    {kStatusBcc, "エラー内容 = BCCが異常です。\n"},
    {kStatusComPort,
     "エラー内容 = COMポートがオープンできません。\n"
     "正しいCOMポートが指定されているかを確認してください。\n"},
    {kStatusReplyFormat,
     "エラー内容 = 受信データフォーマットエラー(Ruk904)\n"
     "コマンドは受け付けられましたが、戻り値のフォーマットが異常です。\n"},
    {kStatusReplyStatus,
     "エラー内容 = ステータスエラー\n"
     "コマンドは受け付けられましたが、戻り値のステータスが0x21ではありません。\n"},
    {kStatusLoggerFile,
     "エラー内容 = ファイル作成エラー\n"
     "メモリへのファイル作成ができません。ロガーのメモリを初期化してください。\n"},
    {kStatusRingLength,
     "エラー内容 = ファイル作成エラー\n"
     "メモリへのファイル作成ができません。ロガーのメモリを初期化してください。\n"},
};
// Used for any status with no entry in kOwnTexts; unlike the entries, it has no line end.
constexpr const char* kOwnOther = "エラー内容 = その他のエラー";

constexpr CodeText<StepText> kStepTexts[] = {
    {StepText::SamplingConfigured, "サンプリング条件設定　：　正常終了\n"},
};

}  // namespace

void setOwnStatusText(int32_t status) {
  const char* lines = findText(kOwnTexts, status);
  // The cast prints a negative status as its 8-digit two's complement; when findText gives null,
  // the fallback text is added instead.
  StatusMessage(kCodeLabel, static_cast<uint32_t>(status)).add(lines ? lines : kOwnOther).publish();
}

// Publishes the step text alone, with no code line before it.
void setStepText(StepText step) { publishPlainText(findText(kStepTexts, step)); }

}  // namespace vekmath
