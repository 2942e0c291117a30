// The about box: its texts and "System Info..." with a search path the test
// fills (no program, a program that starts, one that cannot start).
#include "ui/gui/about_dialog.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "common/testsupport/test_support.h"
#include "ui/system_info.h"

namespace tavik {

// Qt Test runs each private slot as a test, with init before it and cleanup after it, so every
// test gets a fresh prompt and dialog.
class AboutDialogTest : public QObject {
  Q_OBJECT

 private:
  // The only directory given to the dialog as a search path, so only programs written here can be
  // found. It lasts as long as the test object.
  QTemporaryDir m_bin;
  test::ScriptedPrompt m_prompt;
  std::unique_ptr<AboutDialog> m_about;

  // A failing QVERIFY returns only from this helper, so the calling test still goes on. The
  // owner-execute bit is needed for the script to start.
  void WriteProgram(const QString& name, const QByteArray& script) {
    QFile f(m_bin.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }

 private slots:
  void init() {
    m_prompt = test::ScriptedPrompt{};
    // Deletes programs written by earlier tests, so the test that expects none to be found starts
    // with an empty directory.
    for (const QString& name : SystemInfoPrograms()) QFile::remove(m_bin.filePath(name));
    m_about = std::make_unique<AboutDialog>(m_prompt);
    m_about->SetProgramDirs({m_bin.path()});
    // The dialog is shown so that okClosesTheBox can see close() hide it.
    m_about->show();
  }

  void cleanup() { m_about.reset(); }

  void showsTitleVersionAndDescription() {
    QCOMPARE(m_about->objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(m_about->windowTitle(), QStringLiteral("About Tavik"));
    QCOMPARE(m_about->findChild<QLabel*>("lblTitle")->text(), QStringLiteral("Tavik"));
    QCOMPARE(m_about->findChild<QLabel*>("lblVersion")->text(), QStringLiteral("Version 1.0.0"));
    QCOMPARE(
        m_about->findChild<QLabel*>("lblDescription")->text(),
        QStringLiteral("Database, spreadsheet, and document  retrieval utility via standard and intelligent "
                       "user-specified search queries.  Supports automatic saving and modifications of "
                       "user queries."));
    QVERIFY(!m_about->findChild<QLabel*>("picIcon")->pixmap().isNull());
    auto* ok = m_about->findChild<QPushButton*>("cmdOK");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    QCOMPARE(m_about->findChild<QPushButton*>("cmdSysInfo")->text(), QStringLiteral("&System Info..."));
  }

  void withoutAProgramTheMessageIsShownOnce() {
    m_about->cmdSysInfo->click();
    // ScriptedPrompt records every message text, so a list of one entry shows the message appeared
    // exactly once.
    QCOMPARE(m_prompt.asked, QStringList{"System Information Is Unavailable At This Time"});
  }

  void theProgramFoundIsStartedWithoutArguments() {
    const QString marker = m_bin.filePath("started");
    const QByteArray target = QFile::encodeName(marker);
    // The script writes its argument count to a temporary file and renames it, so the marker only
    // appears with its content complete. A count of 0 shows no arguments were passed.
    WriteProgram("kinfocenter", "#!/bin/sh\necho \"$#\" > '" + target + ".tmp' && mv '" + target + ".tmp' '" +
                                    target + "'\n");
    m_about->cmdSysInfo->click();
    // Polls while processing events, because the detached program finishes on its own schedule.
    QTRY_VERIFY(QFile::exists(marker));
    QFile f(marker);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().trimmed(), QByteArray("0"));
    QVERIFY(m_prompt.asked.isEmpty());
  }

  void aProgramThatCannotStartShowsTheMessage() {
    // The file is executable but names an interpreter that does not exist. startDetached therefore
    // fails, and StartSysInfo prompts and returns false.
    WriteProgram("hardinfo", "#!/no/such/interpreter\n");
    QVERIFY(!m_about->StartSysInfo());
    QCOMPARE(m_prompt.asked, QStringList{"System Information Is Unavailable At This Time"});
  }

  void okClosesTheBox() {
    m_about->cmdOK->click();
    QVERIFY(!m_about->isVisible());
  }
};

}  // namespace tavik

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Set before any test runs, so AppTitle takes this name rather than the fallback.
  QApplication::setApplicationName(QStringLiteral("Tavik"));
  tavik::AboutDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "about_dialog_test.moc"
