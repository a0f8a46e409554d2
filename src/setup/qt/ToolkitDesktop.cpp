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

Desktop* FallbackDesktop::backend() { return inner_.missingDesktop() ? nullptr : &inner_.desktop(); }

bool FallbackDesktop::setPasteboardText(const std::string& text) {
  Desktop* own = backend();
  return (own && own->setPasteboardText(text)) || toolkit_.setPasteboardText(text);
}

bool FallbackDesktop::openURL(const std::string& url) {
  Desktop* own = backend();
  return (own && own->openURL(url)) || toolkit_.openURL(url);
}

void FallbackDesktop::becomeRegularApp() {
  if (Desktop* own = backend()) own->becomeRegularApp();
}

}  // namespace corvane::setupui
