#include "setup/qt/ToolkitDesktop.hpp"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace corvane::setupui {

bool ToolkitDesktop::setPasteboardText(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(QString::fromStdString(text));
  return true;
}

bool ToolkitDesktop::openURL(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  return parsed.isValid() && QDesktopServices::openUrl(parsed);
}

Desktop& SetupPlatform::desktop() {
  return inner().missingDesktop() ? static_cast<Desktop&>(toolkit_) : inner().desktop();
}

}  // namespace corvane::setupui
