// The desktop entry registers PDF documents and the own URL scheme.
#include <QSettings>
#include <gtest/gtest.h>

#include "platform/Config.h"
#include "platform/Files.h"
#include "platform/Resources.h"

namespace {

// Reads the desktop entry from the resources and checks that its MimeType list and its Exec line
// let PDF files and links of the app's own scheme reach the program.
TEST(DesktopEntryTest, RegistersPdfAndTheOwnSchemeOfTheDefaultKey) {
  const auto text = files::readAll(res::path("pelko-zezare.desktop"));
  ASSERT_TRUE(text.has_value());
  QString mime;
  // mid(9) drops the nine characters of "MimeType=".
  for (const QByteArray& line : text->split('\n'))
    if (line.startsWith("MimeType=")) mime = QString::fromUtf8(line.mid(9));
  const QStringList types = mime.split(';', Qt::SkipEmptyParts);
  EXPECT_TRUE(types.contains("application/pdf"));
  EXPECT_TRUE(types.contains("x-scheme-handler/db-" + config::defaultValue("dropbox_app_key")));
  // The newlines on both sides demand a whole line, so extra arguments would fail.
  EXPECT_TRUE(text->contains("\nExec=pelko-zezare %u\n"));
}

}  // namespace
