/*
 * Qt Test suite that drives OptionsDialog through its widgets, which it finds by objectName,
 * against a recording log, a fake clock and an in-memory options store. Before each test function,
 * init builds a fresh SharedState, Options and dialog, seeds the store with two indexed and two
 * available extensions, and opens the dialog. The tests check captions, tips and screen-reader
 * names, and Ctrl+Tab movement between tabs. They also check that list moves, filters, schedule
 * and directory choices reach Options at once, that Apply and OK write to the store, and that
 * Cancel or Escape bring back the values held when the dialog was opened.
 */
#include "options/gui/options_dialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "common/testsupport/test_support.h"
#include "options/gui/time_date_dialog.h"
#include "options/testsupport/options_fakes.h"
#include "ui/gui/testsupport/accessible_names.h"

namespace tavik {

class OptionsDialogTest : public QObject {
  Q_OBJECT

 private:
  // State that Options reads and writes; tests check DepositDir and DepositChosen in it directly.
  SharedState m_state;
  test::RecordingLog m_log;
  test::FakeClock m_clock;
  // In-memory store: indexed and available seed the lists, while the saves, settingSaves and
  // wordIndex members show whether and what Apply wrote.
  test::MemoryOptionsStore m_store;
  std::unique_ptr<Options> m_options;
  std::unique_ptr<OptionsDialog> m_dialog;

  // Looks up a control anywhere under the dialog by its objectName, so tests name controls exactly
  // as the dialog does.
  template <typename T>
  T* Find(const char* name) {
    return test::FindControl<T>(m_dialog.get(), QLatin1String(name));
  }
  // Returns the item texts in display order, so comparisons check the order of the list as well as
  // its contents.
  QStringList Items(const char* list) {
    QStringList out;
    auto* w = Find<QListWidget>(list);
    for (int i = 0; i < w->count(); ++i) out << w->item(i)->text();
    return out;
  }
  // Clears the selection, then selects each named item; every name must match an item's text
  // exactly.
  void Select(const char* list, const QStringList& items) {
    auto* w = Find<QListWidget>(list);
    w->clearSelection();
    for (const QString& i : items) w->findItems(i, Qt::MatchExactly).first()->setSelected(true);
  }

 private slots:
  // QtTest calls this before every test function, so no test sees another's changes.
  void init() {
    m_state = SharedState{};
    // The trailing '/' matters: the directory tests compare DepositDir with a path plus '/'.
    m_state.DepositDir = QDir::currentPath() + QLatin1Char('/');
    m_store.indexed = {QStringLiteral(".txt"), QStringLiteral(".htm")};
    m_store.available = {QStringLiteral(".doc"), QStringLiteral(".csv")};
    // Options takes the store by pointer; the dialog is then built over this Options object.
    m_options = std::make_unique<Options>(m_state, m_log, m_clock, &m_store);
    m_dialog = std::make_unique<OptionsDialog>(*m_options);
    // Fills the file-type lists from the store before the dialog is opened, so the opened dialog
    // shows the seeded lists.
    m_options->InitFT();
    // Opens the dialog; every test starts with it visible and on its first tab.
    m_dialog->mnuMainOptions_Click();
  }

  // Destroys in reverse order of creation, so the dialog never outlives the Options it was built
  // over.
  void cleanup() {
    m_dialog.reset();
    m_options.reset();
  }

  void controlsCarryTheirNamesCaptionsAndTips() {
    QCOMPARE(m_dialog->objectName(), QStringLiteral("frmOptions"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Tavik Options"));
    auto* tabs = Find<QTabBar>("tbsOptions");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Schedule Update"));
    QCOMPARE(tabs->tabData(2).toString(), QStringLiteral("Group3"));
    QCOMPARE(tabs->tabToolTip(0), QStringLiteral("Set Options for WordIndex"));
    // One row per button; an empty tip means the button must have no tool tip at all.
    const struct {
      const char* name;
      const char* caption;
      const char* tip;
    } buttons[] = {
        {"cmdRestore", "Restore", "Restore the content of the current deposit directory"},
        {"cmdAvailableToIndex", ">>>", "Add extensions for word indexing"},
        {"cmdIndexToAvailable", "<<<", "Delete file extensions for word indexing"},
        {"cmdAdd", "Add", "Add a new file extension"},
        {"cmdDelete", "Delete", ""},
        {"cmdFilterDel", "<<<", "Add file extensions to filter by"},
        {"cmdFilterAdd", ">>>", "Add file extensions to available list"},
        {"cmdFilterStart", "Set", "Set file creation/modification start date to filter by"},
        {"cmdOK", "OK", ""},
        {"cmdCancel", "Cancel", ""},
        {"cmdApply", "Apply", ""},
    };
    for (const auto& b : buttons) {
      auto* w = Find<QPushButton>(b.name);
      QCOMPARE(w->text(), QString::fromUtf8(b.caption));
      QCOMPARE(w->toolTip(), QString::fromUtf8(b.tip));
      // A caption such as ">>>" starts with '>', not a letter, so the button must carry an
      // accessible name for a screen reader to say. "Add" starts with a letter and passes without
      // one.
      QVERIFY2(!w->accessibleName().isEmpty() || QString::fromUtf8(b.caption).front().isLetter(), b.name);
    }
    QCOMPARE(Find<QCheckBox>("chkFilterTD")->text(), QStringLiteral("Date/Time Created/Modified"));
    QCOMPARE(Find<QCheckBox>("chkSchedule")->toolTip(), QStringLiteral("Schedule word indexing"));
    QCOMPARE(Find<QRadioButton>("optMonthly")->toolTip(), QStringLiteral("Index on a monthly basis"));
    QCOMPARE(Find<QLineEdit>("txtFilterMaxSize")->text(), QStringLiteral("1000000000"));
    QCOMPARE(Find<QLabel>("lblFilterStart")->text(), FormatGeneralDate(InitialFilterStart()));
    // The end of the filter range is derived from the fake clock's date, so the expected text is
    // computed the same way.
    QCOMPARE(Find<QLabel>("lblFilterEnd")->text(), FormatGeneralDate(InitialFilterEnd(m_clock.now.date())));
    QCOMPARE(Find<QLabel>("lblHourOfDay")->text(), QStringLiteral("Hour of Day : 1"));
    QCOMPARE(Find<QSlider>("Slider1")->maximum(), 23);
    // Apply is the default button, so Return reaches it unless a control keeps Return for itself.
    QVERIFY(Find<QPushButton>("cmdApply")->isDefault());
    QVERIFY(!Find<QLineEdit>("txtFT")->accessibleName().isEmpty());
    QVERIFY(Find<QComboBox>("DriveDeposit")->count() > 0);
    QVERIFY(!m_dialog->isModal());
  }

  void aScreenReaderCanNameEveryControlOnEveryTab() {
    // Each tab is selected in turn before the check, so every panel is checked while it is the one
    // shown and enabled.
    for (int tab = 0; tab < 3; ++tab) {
      m_dialog->tbsOptions_Click(tab);
      QVERIFY(test::AllControlsNamed(m_dialog.get()));
    }
    // The month arrows carry only icons; these names come from NameCalendarParts.
    auto* calendar = Find<QCalendarWidget>("Calendar1");
    QCOMPARE(test::AccessibleName(calendar->findChild<QWidget*>("qt_calendar_prevmonth")),
             QStringLiteral("Previous month"));
    QCOMPARE(test::AccessibleName(calendar->findChild<QWidget*>("qt_calendar_nextmonth")),
             QStringLiteral("Next month"));
  }

  void ctrlTabWalksTheTabsAndOnlyTheSelectedPanelIsEnabled() {
    auto* tabs = Find<QTabBar>("tbsOptions");
    m_dialog->activateWindow();
    // Key events go to the focus widget, so the window must be active before Ctrl+Tab is sent.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    Find<QLineEdit>("txtFT")->setFocus();
    // Starting on tab 0, three presses visit tab 1, then 2, then wrap back to 0.
    for (int expected : {1, 2, 0}) {
      QWidget* focus = QApplication::focusWidget();
      // Falls back to the dialog when nothing has focus, so the key event is never sent to a null
      // widget.
      QTest::keyClick(focus ? focus : m_dialog.get(), Qt::Key_Tab, Qt::ControlModifier);
      QCOMPARE(tabs->currentIndex(), expected);
      // Only the panel of the selected tab may be enabled; the other two must be disabled.
      for (int i = 0; i < 3; ++i) QCOMPARE(m_dialog->picOptions[i]->isEnabled(), i == expected);
    }
  }

  void addWithEnterAndMoveInListOrderThenCancelRestores() {
    auto* txtFT = Find<QLineEdit>("txtFT");
    // Typing ".md" and pressing Return adds it to both the word-index and the filter available
    // lists, and clears the box.
    QTest::keyClicks(txtFT, QStringLiteral(".md"));
    QTest::keyClick(txtFT, Qt::Key_Return);
    QVERIFY(m_dialog->isVisible());  // Enter in the box adds; it does not apply
    QCOMPARE(Items("ListAvailableFT"), (QStringList{".doc", ".csv", ".md"}));
    QCOMPARE(Items("lstFilterAvailable"), (QStringList{".doc", ".csv", ".md"}));
    QVERIFY(txtFT->text().isEmpty());

    // Although ".md" is named first, the move keeps list order: ".doc" comes before ".md" in the
    // available list, so ListIndexFT ends ".doc", ".md".
    Select("ListAvailableFT", {".md", ".doc"});
    QTest::mouseClick(Find<QPushButton>("cmdAvailableToIndex"), Qt::LeftButton);
    QCOMPARE(Items("ListIndexFT"), (QStringList{".txt", ".htm", ".doc", ".md"}));
    QCOMPARE(Items("ListAvailableFT"), QStringList{".csv"});
    // Options accepts ".md" files straight after the move, before any Apply.
    QVERIFY(m_options->isValidDatasource(QStringLiteral("a.md")));

    // Cancel must put both lists back to the store's contents without saving anything.
    QTest::mouseClick(Find<QPushButton>("cmdCancel"), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(Items("ListIndexFT"), m_store.indexed);
    QCOMPARE(Items("ListAvailableFT"), m_store.available);
    QCOMPARE(m_store.saves, 0);
  }

  void okAppliesAndClosesWhileApplyStaysOpen() {
    // The temporary directory exists until the end of this function, which covers every check that
    // uses its path.
    QTemporaryDir dir;
    Select("ListAvailableFT", {".csv"});
    QTest::mouseClick(Find<QPushButton>("cmdAvailableToIndex"), Qt::LeftButton);
    // Apply writes the index list to the store but leaves the dialog open.
    QTest::mouseClick(Find<QPushButton>("cmdApply"), Qt::LeftButton);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_store.indexed, (QStringList{".txt", ".htm", ".csv"}));

    auto* tree = Find<QTreeView>("DirDeposit");
    // Making the directory current in the tree is enough to choose it; no button is needed.
    tree->setCurrentIndex(static_cast<QFileSystemModel*>(tree->model())->index(dir.path()));
    Select("ListIndexFT", {".txt"});
    QTest::mouseClick(Find<QPushButton>("cmdIndexToAvailable"), Qt::LeftButton);
    // OK applies the ".txt" removal and the new directory, then closes the dialog.
    QTest::mouseClick(Find<QPushButton>("cmdOK"), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_store.indexed, (QStringList{".htm", ".csv"}));
    QCOMPARE(Items("ListIndexFT"), m_store.indexed);
    QCOMPARE(m_state.DepositDir, dir.path() + QLatin1Char('/'));

    // Reopening takes a new snapshot, so this Cancel must restore the values OK saved, not the
    // seeded ones.
    m_dialog->mnuMainOptions_Click();  // what OK kept, Cancel keeps too
    QTest::mouseClick(Find<QPushButton>("cmdCancel"), Qt::LeftButton);
    QCOMPARE(Items("ListIndexFT"), m_store.indexed);
    QCOMPARE(m_state.DepositDir, dir.path() + QLatin1Char('/'));
    QVERIFY(m_state.DepositChosen);
  }

  void applyStoresTheListsAndEscapeCancels() {
    // Moving both indexed extensions out leaves the index list empty, and Apply stores that empty
    // list.
    Select("ListIndexFT", {".txt", ".htm"});
    QTest::mouseClick(Find<QPushButton>("cmdIndexToAvailable"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("cmdApply"), Qt::LeftButton);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_store.indexed.isEmpty());

    m_dialog->mnuMainOptions_Click();
    // Tab 2 holds the filter controls.
    m_dialog->tbsOptions_Click(2);
    Find<QCheckBox>("chkFilterType")->click();
    QVERIFY(m_options->filters().chkFilterType);  // the search sees the box at once
    // Escape acts as Cancel: it closes the dialog and puts both the box and the Options flag back.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(!Find<QCheckBox>("chkFilterType")->isChecked());
    QVERIFY(!m_options->filters().chkFilterType);
  }

  void theSharedIndexIsReachedByKeyboardTestedAndKeptAtApply() {
    // Replaces the connection test with one that echoes its setting, so the status label shows
    // exactly what was tried.
    m_options->SetWordIndexTest([](const QString& setting) { return QStringLiteral("Tried ") + setting; });
    auto* server = Find<QLineEdit>("txtWordIndexServer");
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    // Checks the tab order cmdDelete, then txtWordIndexServer, then cmdTestWordIndex, by starting
    // focus on cmdDelete.
    Find<QPushButton>("cmdDelete")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), server);
    QTest::keyClicks(server, QStringLiteral("service=team"));
    QTest::keyClick(server, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Find<QPushButton>("cmdTestWordIndex"));
    // Space presses the focused button, so this runs the test through the keyboard alone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(Find<QLabel>("lblWordIndexStatus")->text(), QStringLiteral("Tried service=team"));
    // Testing the setting must not save it; only Apply may.
    QCOMPARE(m_store.settingSaves, 0);

    // Apply saves the typed setting, and the status label then mentions "next start".
    QTest::mouseClick(Find<QPushButton>("cmdApply"), Qt::LeftButton);
    QCOMPARE(m_store.wordIndex, QStringLiteral("service=team"));
    QVERIFY(Find<QLabel>("lblWordIndexStatus")->text().contains(QStringLiteral("next start")));
  }

  void schedulePeriodAndHourTakeEffectAtOnceAndCancelPutsThemBack() {
    m_dialog->tbsOptions_Click(1);
    // Choosing a period takes effect in Options at once, before Apply.
    Find<QRadioButton>("optDaily")->click();
    QVERIFY(m_options->isScheduledUpdate());
    Find<QSlider>("Slider1")->setValue(0);
    QCOMPARE(Find<QLabel>("lblHourOfDay")->text(), QStringLiteral("Hour of Day : 0"));
    QCOMPARE(m_options->schedule().ScheduleHour, 0);
    // Cancel undoes both the period and the hour: no period button stays checked, and the slider
    // and label return to 1.
    QTest::mouseClick(Find<QPushButton>("cmdCancel"), Qt::LeftButton);
    QVERIFY(!m_options->isScheduledUpdate());
    for (const char* b : {"optOnce", "optDaily", "optWeekly", "optMonthly"})
      QVERIFY(!Find<QRadioButton>(b)->isChecked());
    QCOMPARE(Find<QSlider>("Slider1")->value(), 1);
    QCOMPARE(Find<QLabel>("lblHourOfDay")->text(), QStringLiteral("Hour of Day : 1"));

    m_dialog->mnuMainOptions_Click();
    // Checks the schedule box without choosing a period; Apply then falls back to Once, as the
    // check on optOnce shows.
    Find<QCheckBox>("chkSchedule")->click();
    Find<QCalendarWidget>("Calendar1")->setSelectedDate(QDate(2000, 6, 5));
    Find<QSlider>("Slider1")->setValue(14);
    QTest::mouseClick(Find<QPushButton>("cmdApply"), Qt::LeftButton);
    QVERIFY(Find<QRadioButton>("optOnce")->isChecked());
    // The date 2000-06-05 at hour 14 is read back as hour 14, day 5, month 6, year 2000.
    QVERIFY(m_options->isTime(14, 5, 6, 2000));
  }

  void setOpensTheDateDialogAndItsChoiceShowsInTheLabel() {
    m_dialog->tbsOptions_Click(2);
    // The timer is queued before the click; the click opens the modal date dialog, whose own event
    // loop then runs this lambda inside it.
    QTimer::singleShot(0, this, [this] {
      TimeDateDialog& td = m_dialog->timeDate();
      QVERIFY(td.isVisible());
      QCOMPARE(td.sldFilterHour->value(), 12);  // loaded from the label: 12:00:00 PM
      QVERIFY(td.optFilterTDPM->isChecked());
      td.CalendarFilterTD->setSelectedDate(QDate(1990, 5, 6));
      // With PM already checked from the loaded 12 PM value, hour 3 and minute 30 give 15:30.
      td.sldFilterHour->setValue(3);
      td.sldFilterMinute->setValue(30);
      QTest::mouseClick(td.cmdTDOK, Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>("cmdFilterStart"), Qt::LeftButton);
    const QDateTime chosen(QDate(1990, 5, 6), QTime(15, 30));
    QCOMPARE(m_options->filters().FilterStart, chosen);
    QCOMPARE(Find<QLabel>("lblFilterStart")->text(), m_options->filters().lblFilterStart);
    QVERIFY(Find<QLabel>("lblFilterStart")->text() != FormatGeneralDate(InitialFilterStart()));

    // This time the date dialog is cancelled after the hour is moved.
    QTimer::singleShot(0, this, [this] {
      TimeDateDialog& td = m_dialog->timeDate();
      td.sldFilterHour->setValue(7);
      QTest::mouseClick(td.cmdTDCancel, Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>("cmdFilterStart"), Qt::LeftButton);
    QCOMPARE(m_options->filters().FilterStart, chosen);  // Cancel in the date dialog keeps the value

    // The options dialog's Cancel restores the label's initial text, while FilterStart keeps the
    // chosen value.
    QTest::mouseClick(Find<QPushButton>("cmdCancel"), Qt::LeftButton);
    QCOMPARE(Find<QLabel>("lblFilterStart")->text(), FormatGeneralDate(InitialFilterStart()));
    QCOMPARE(m_options->filters().FilterStart, chosen);
  }

  void choosingADirectorySetsTheDepositDirectoryAndCancelPutsItBack() {
    QTemporaryDir dir;
    const QString before = m_state.DepositDir;
    auto* tree = Find<QTreeView>("DirDeposit");
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    // Selecting the directory updates DepositDir at once, with a trailing '/'.
    tree->setCurrentIndex(model->index(dir.path()));
    QCOMPARE(m_state.DepositDir, dir.path() + QLatin1Char('/'));
    QTest::mouseClick(Find<QPushButton>("cmdCancel"), Qt::LeftButton);
    QCOMPARE(m_state.DepositDir, before);
    // before ends in '/', and the tree's file path does not, hence the added '/'.
    QCOMPARE(model->filePath(tree->currentIndex()) + QLatin1Char('/'), before);
  }

  void restoreButtonFollowsTheDepositDirectory() {
    auto* restore = Find<QPushButton>("cmdRestore");
    // Starts disabled because the store lists no restore path for the deposit directory.
    QVERIFY(!restore->isEnabled());
    m_store.restorePaths.insert(m_state.DepositDir);
    bool restored = false;
    // The hook records the call and clears the paths, so afterwards the directory no longer
    // qualifies for restore.
    m_options->SetRestoreFiles([&] {
      restored = true;
      m_store.restorePaths.clear();
    });
    // Reopening the dialog is what re-evaluates the button against the newly inserted path.
    m_dialog->mnuMainOptions_Click();
    QVERIFY(restore->isEnabled());
    QTest::mouseClick(restore, Qt::LeftButton);
    QVERIFY(restored);
    QVERIFY(!restore->isEnabled());
  }
};

}  // namespace tavik

// Creates the application object and runs each private slot as a test; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tavik::OptionsDialogTest)
#include "options_dialog_test.moc"
