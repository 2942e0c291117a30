// frmThesaurus under the offscreen platform, over the Thesaurus.mdb the build makes
// (build the target tavik_data first): its controls, the "house" walk through the
// noun senses, and the search's wait for the dialog to be closed.
#include "thesaurus/gui/thesaurus_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/testsupport/test_support.h"
#include "ui/gui/testsupport/accessible_names.h"

namespace tavik {

// QtTest runs every private slot on one instance, so the store and the log are shared by all
// tests, while init and cleanup give each test a new dialog.
class ThesaurusDialogTest : public QObject {
  Q_OBJECT

 private:
  ThesaurusStore m_store;
  test::RecordingLog m_log;
  std::unique_ptr<ThesaurusDialog> m_dialog;

  template <typename T>
  T* Find(const QString& name) {
    return test::FindControl<T>(m_dialog.get(), name);
  }
  QCheckBox* Box(int i) { return Find<QCheckBox>(QStringLiteral("chkArray%1").arg(i)); }
  // The sense numbers on the visible boxes.
  QList<int> ShownSenses() {
    QList<int> shown;
    for (int i = 0; i < kSenseBoxes; ++i) {
      if (Box(i)->isVisible()) shown.append(Box(i)->text().section(u'.', 0, 0).trimmed().toInt());
    }
    return shown;
  }
  // Inclusive at both ends: Range(8, 12) is 8, 9, 10, 11, 12.
  static QList<int> Range(int first, int last) {
    QList<int> r;
    for (int i = first; i <= last; ++i) r.append(i);
    return r;
  }
  // Clicking the item's centre on the viewport goes through the real mouse path, so
  // currentRowChanged fires as for a user.
  void ClickRow(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  // Runs ChooseSynonyms with `user` acting once the dialog is up; fails when the
  // call does not return after the user is done.
  QList<QStringList> Choose(const QStringList& words, const std::function<void()>& user) {
    bool acted = false;
    // The zero-delay timer fires only once events run, which is inside ChooseSynonyms's wait;
    // `user` must hide the dialog or the call never returns. If ChooseSynonyms returned without
    // waiting, the timer has not fired and `acted` stays false.
    QTimer::singleShot(0, m_dialog.get(), [&] {
      user();
      acted = true;
    });
    const QList<QStringList> lists = m_dialog->ChooseSynonyms(words);
    // QVERIFY returns from the enclosing function on failure, so it sits in a void lambda inside
    // this list-returning function.
    [&] { QVERIFY(acted); }();
    return lists;
  }

 private slots:
  // Word loads open the Thesaurus store in the data directory under the build's binary directory.
  void init() {
    m_dialog =
        std::make_unique<ThesaurusDialog>(m_store, test::BinaryDir() + QStringLiteral("/data/"), m_log);
  }
  void cleanup() { m_dialog.reset(); }

  void controlsHaveTheirNamesCaptionsAndTips() {
    QCOMPARE(m_dialog->objectName(), QStringLiteral("frmThesaurus"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Word Senses"));
    struct Control {
      const char* name;
      const char* caption;  // without the "&" of its access key
      const char* tip;
    } controls[] = {
        {"cmdAdd", "Add to Defined", "Add currently selected query word to defined word list"},
        {"optNoun", "Noun", "Choose word usage"},
        {"optVerb", "Verb", "Choose word usage"},
        {"optAdj", "Adjective", "Choose word usage"},
        {"optAdv", "Adverb", "Choose word usage"},
        {"cmdPreviousPage", "", "Retrieve previous page of word senses"},
        {"cmdNextPage", "", "Retrieve next page of word senses"},
        {"cmdThesaurusExit", "Exit", "Exit the Thesaurus Word Sense form"},
    };
    for (const Control& c : controls) {
      auto* button = Find<QAbstractButton>(QLatin1String(c.name));
      QCOMPARE(button->text().remove(u'&'), QLatin1String(c.caption));
      QCOMPARE(button->toolTip(), QLatin1String(c.tip));
      // A button without a caption must still carry an accessible name.
      if (!*c.caption) QVERIFY(!button->accessibleName().isEmpty());
    }
    QCOMPARE(Find<QListWidget>("lstQWords")->toolTip(), QStringLiteral("Select query word"));
    QCOMPARE(Find<QListWidget>("lstDWords")->toolTip(), QStringLiteral("Select defined word"));
    QCOMPARE(Find<QLabel>("lblQWords")->text().remove(u'&'), QStringLiteral("Query Words :"));
    QCOMPARE(Find<QLabel>("lblQWords")->buddy(), Find<QListWidget>("lstQWords"));
    QCOMPARE(Find<QLabel>("lblDWords")->text().remove(u'&'), QStringLiteral("Defined Words :"));
    QCOMPARE(Find<QLabel>("lblDWords")->buddy(), Find<QListWidget>("lstDWords"));
    QVERIFY(test::AllControlsNamed(m_dialog.get()));
    QCOMPARE(Find<QGroupBox>("fraWordUsages")->title(), QStringLiteral("Word Usages"));
    QCOMPARE(Find<QLabel>("lblIntro2")->text(),
             QStringLiteral("Select Synonyms From The Following Word Senses :"));
    for (int i = 0; i < kSenseBoxes; ++i) QCOMPARE(Box(i)->toolTip(), QStringLiteral("Check word sense"));
    QVERIFY(Find<QPushButton>("cmdThesaurusExit")->isDefault());

    // As first loaded: no sense boxes, every part of speech disabled.
    m_dialog->show();
    for (int i = 0; i < kSenseBoxes; ++i) QVERIFY(!Box(i)->isVisible());
    for (const char* name : {"optNoun", "optVerb", "optAdj", "optAdv"}) {
      QVERIFY(!Find<QRadioButton>(QLatin1String(name))->isEnabled());
    }
    // Init leaves the page buttons hidden as well.
    m_dialog->Init();
    QVERIFY(!Find<QPushButton>("cmdNextPage")->isVisible());
    QVERIFY(!Find<QPushButton>("cmdPreviousPage")->isVisible());
  }

  void houseWalksItsNounSensesAndGivesTheCheckedSynonyms() {
    auto* next = Find<QPushButton>("cmdNextPage");
    auto* previous = Find<QPushButton>("cmdPreviousPage");
    auto* defined = Find<QListWidget>("lstDWords");
    // "house" is defined during the walk; "cards" is never touched, so its list holds only the
    // word itself.
    const QList<QStringList> lists = Choose({"house", "cards"}, [&] {
      QVERIFY(m_dialog->isVisible());
      auto* query = Find<QListWidget>("lstQWords");
      QCOMPARE(query->count(), 2);
      ClickRow(query, 0);
      QCOMPARE(Find<QLabel>("lblIntro")->text(), QStringLiteral("house"));
      QVERIFY(Find<QRadioButton>("optNoun")->isEnabled());
      QVERIFY(Find<QRadioButton>("optVerb")->isEnabled());
      QVERIFY(!Find<QRadioButton>("optAdj")->isEnabled());
      QVERIFY(!Find<QRadioButton>("optAdv")->isEnabled());
      QVERIFY(!next->isVisible());

      QTest::mouseClick(Find<QRadioButton>("optNoun"), Qt::LeftButton);
      QCOMPARE(ShownSenses(), Range(1, 5));
      QVERIFY(Box(0)->text().startsWith(" 1. a dwelling that serves as living quarters"));
      QVERIFY(Box(1)->text().endsWith("\n     (i.e., firm , business firm )"));
      QVERIFY(next->isVisible() && next->isEnabled() && previous->isVisible() && !previous->isEnabled());

      // Pages hold five senses: the second page shows 6 to 10, but the third is pulled back to end
      // at the last sense, 12, giving 8 to 12; going back from there steps five to 3 to 7, then
      // stops at 1 to 5.
      QTest::mouseClick(next, Qt::LeftButton);
      QCOMPARE(ShownSenses(), Range(6, 10));
      QTest::mouseClick(next, Qt::LeftButton);
      QCOMPARE(ShownSenses(), Range(8, 12));
      QVERIFY(!next->isEnabled() && previous->isEnabled());
      QTest::mouseClick(previous, Qt::LeftButton);
      QCOMPARE(ShownSenses(), Range(3, 7));
      QTest::mouseClick(previous, Qt::LeftButton);
      QCOMPARE(ShownSenses(), Range(1, 5));
      QVERIFY(!previous->isEnabled() && next->isEnabled());

      QTest::mouseClick(Box(1), Qt::LeftButton);  // sense 2: firm, business firm
      QVERIFY(Box(1)->isChecked());
      // Add records the current word with its checked senses as a defined word.
      QTest::mouseClick(Find<QPushButton>("cmdAdd"), Qt::LeftButton);
      QCOMPARE(defined->count(), 1);
      QCOMPARE(defined->item(0)->text(), QStringLiteral("house"));

      // The defined word shows its choice again; the query list loses its selection.
      ClickRow(query, 1);
      ClickRow(defined, 0);
      QVERIFY(query->selectedItems().isEmpty());
      QCOMPARE(Find<QLabel>("lblIntro")->text(), QStringLiteral("house"));
      QVERIFY(!Box(0)->isVisible());
      QTest::mouseClick(Find<QRadioButton>("optNoun"), Qt::LeftButton);
      QVERIFY(Box(1)->isChecked() && !Box(0)->isChecked());

      QTest::mouseClick(Find<QPushButton>("cmdThesaurusExit"), Qt::LeftButton);
    });
    // Each list is the query word followed by the synonyms of its checked senses, one list per
    // word in the order given.
    QCOMPARE(lists.size(), 2);
    QCOMPARE(lists[0], QStringList({"house", "firm", "business firm"}));
    QCOMPARE(lists[1], QStringList({"cards"}));
    QVERIFY(!m_dialog->isVisible());
    // Word loads leave the store closed once the call returns.
    QVERIFY(!m_store.IsOpen());

    // The next search: Escape closes, and "house" is still defined.
    const QList<QStringList> again = Choose({"big", "house"}, [&] {
      // The same dialog serves the next search, so the defined list still holds "house" and its
      // choice shapes the second result.
      QCOMPARE(Find<QListWidget>("lstQWords")->count(), 2);
      QCOMPARE(defined->count(), 1);
      QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    });
    // value() yields an empty list for a missing index, so a short result fails the comparison
    // instead of crashing.
    QCOMPARE(again.value(1), QStringList({"house", "firm", "business firm"}));
    QCOMPARE(again.value(0), QStringList({"big"}));
    // The log is shared by all tests, so this also covers messages from tests that ran earlier.
    QVERIFY(m_log.messages.empty());
  }

  void keyboardAloneChoosesASense() {
    const QList<QStringList> lists = Choose({"house"}, [&] {
      auto* query = Find<QListWidget>("lstQWords");
      query->setFocus();
      QTest::keyClick(query, Qt::Key_Down);  // first row becomes current
      QCOMPARE(Find<QLabel>("lblIntro")->text(), QStringLiteral("house"));
      auto* verb = Find<QRadioButton>("optVerb");
      verb->setFocus();
      // Space toggles a focused radio button or check box as a click would, so the clicked and
      // toggled handlers run.
      QTest::keyClick(verb, Qt::Key_Space);
      QVERIFY(verb->isChecked());
      QCOMPARE(ShownSenses(), Range(1, 2));
      QVERIFY(!Find<QPushButton>("cmdNextPage")->isVisible());  // two senses fit
      Box(1)->setFocus();
      QTest::keyClick(Box(1), Qt::Key_Space);  // "put up", "domiciliate"
      QVERIFY(Box(1)->isChecked());
      auto* add = Find<QPushButton>("cmdAdd");
      add->setFocus();
      QTest::keyClick(add, Qt::Key_Space);
      QCOMPARE(Find<QListWidget>("lstDWords")->count(), 1);
      auto* exit = Find<QPushButton>("cmdThesaurusExit");
      exit->setFocus();
      // Return on the focused Exit button presses it, hiding the dialog and ending the wait.
      QTest::keyClick(exit, Qt::Key_Return);
    });
    QCOMPARE(lists.value(0), QStringList({"house", "put up", "domiciliate"}));
  }

  // No wait here: the words are set directly and the dialog stays open until cleanup destroys it.
  void glossAmpersandsAreNoAccessKeys() {
    m_dialog->show();
    m_dialog->SetWords({"ampersand"});
    m_dialog->SetSynonyms("ampersand");
    // Clicking Noun shows the senses; the check below prints the caption on failure, and "(&&)"
    // shows the gloss's ampersand was doubled.
    QTest::mouseClick(Find<QRadioButton>("optNoun"), Qt::LeftButton);
    // "a punctuation mark (&) used to represent conjunction (and)"
    QVERIFY2(Box(0)->text().contains("(&&)"), qPrintable(Box(0)->text()));
  }
};

}  // namespace tavik

// QTEST_MAIN builds the application and runs the test object's private slots; the moc include is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(tavik::ThesaurusDialogTest)
#include "thesaurus_dialog_test.moc"
