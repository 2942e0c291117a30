/*
 * Qt Test suite for the Time/Date Entry dialog, built over a fake clock. The tests cover its
 * initial values, loading a time and splitting it into a 12-hour slider plus AM/PM, applying and
 * cancelling through Pick, and keeping the calendar and the date box in step. Each test builds its
 * own dialog. Work inside the modal dialog is queued with a zero-delay timer, because Pick blocks
 * in exec until the dialog closes.
 */
#include "options/gui/time_date_dialog.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <utility>

#include "options/testsupport/options_fakes.h"
#include "ui/gui/testsupport/accessible_names.h"

namespace tavik {

class TimeDateDialogTest : public QObject {
  Q_OBJECT

 private:
  test::FakeClock m_clock;

 private slots:
  void startsWithItsInitialValues() {
    TimeDateDialog d(m_clock);
    QCOMPARE(d.objectName(), QStringLiteral("frmTimeDate"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Time/Date Entry"));
    // Before any load the hour label reads "01", while after loading 15:30 it reads "3".
    QCOMPARE(d.lblFilterTDHour->text(), QStringLiteral("01"));
    QCOMPARE(d.lblFilterTDMinute->text(), QStringLiteral("00"));
    QVERIFY(!d.optFilterTDAM->isChecked() && !d.optFilterTDPM->isChecked());
    QCOMPARE(d.sldFilterHour->minimum(), 1);
    QCOMPARE(d.sldFilterHour->maximum(), 12);
    QCOMPARE(d.cmdTDOK->text(), QStringLiteral("Apply"));
    QCOMPARE(d.CalendarFilterTD->toolTip(), QStringLiteral("Select date entry"));
    QVERIFY(test::AllControlsNamed(&d));
  }

  void loadsHalfPastThreeInTheAfternoon() {
    TimeDateDialog d(m_clock);
    // 15:30 loads as hour 3 with PM checked, since the hour slider only spans 1 to 12.
    d.SetDate(QDateTime(QDate(2000, 6, 5), QTime(15, 30)));
    QCOMPARE(d.CalendarFilterTD->selectedDate(), QDate(2000, 6, 5));
    QCOMPARE(d.sldFilterHour->value(), 3);
    QCOMPARE(d.sldFilterMinute->value(), 30);
    QCOMPARE(d.lblFilterTDHour->text(), QStringLiteral("3"));
    QVERIFY(d.optFilterTDPM->isChecked());
    QVERIFY(!d.optFilterTDAM->isChecked());
  }

  void applyWithAmAtTwelveGivesNoonAndCancelKeepsTheValue() {
    TimeDateDialog d(m_clock);
    const QDateTime given(QDate(2000, 1, 1), QTime(9, 0));
    // The queued lambda runs inside Pick's exec loop, once the dialog is open.
    QTimer::singleShot(0, &d, [&d] {
      d.optFilterTDAM->click();
      d.sldFilterHour->setValue(12);
      d.sldFilterMinute->setValue(0);
      QTest::mouseClick(d.cmdTDOK, Qt::LeftButton);
    });
    // AM with hour 12 on 2000-01-01 applies as 12:00, noon.
    QCOMPARE(d.Pick(given), QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    QVERIFY(!d.isVisible());

    // Changes the hour and AM/PM, then cancels with Escape.
    QTimer::singleShot(0, &d, [&d] {
      d.sldFilterHour->setValue(5);
      d.optFilterTDPM->click();
      QTest::keyClick(&d, Qt::Key_Escape);
    });
    // Cancel returns the given value, and the widgets go back to 9 AM.
    QCOMPARE(d.Pick(given), given);
    QCOMPARE(d.sldFilterHour->value(), 9);  // Cancel puts the loaded values back
    QVERIFY(d.optFilterTDAM->isChecked());
  }

  // Return takes a typed date and applies it, as in any other dialog.
  void returnAppliesTheTypedDate() {
    TimeDateDialog d(m_clock);
    QDateEdit* box = d.txtFilterTDDate;
    // A fixed display format makes the year, month and day sections the same on any locale.
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    QDate followed;
    QTimer::singleShot(0, &d, [&] {
      d.activateWindow();
      box->setFocus();
      for (const auto& [section, digits] :
           {std::pair{QDateTimeEdit::YearSection, "1999"}, std::pair{QDateTimeEdit::MonthSection, "03"},
            std::pair{QDateTimeEdit::DaySection, "07"}}) {
        box->setSelectedSection(section);
        QTest::keyClicks(box, QLatin1String(digits));
      }
      // The calendar's date is read before Return, so this checks that the calendar followed the
      // typing itself.
      followed = d.CalendarFilterTD->selectedDate();
      QTest::keyClick(box, Qt::Key_Return);
      // Closes the dialog if Return did not, so Pick returns and the comparison fails instead of
      // hanging.
      if (d.isVisible()) d.reject();  // Return did not apply
    });
    // Only the date comes from the typing; the loaded time 15:30 is kept.
    QCOMPARE(d.Pick(QDateTime(QDate(2000, 1, 1), QTime(15, 30))),
             QDateTime(QDate(1999, 3, 7), QTime(15, 30)));
    QCOMPARE(followed, QDate(1999, 3, 7));  // the calendar follows the box

    QTimer::singleShot(0, &d, [&] {  // on the calendar Return applies the day shown
      QWidget* days = d.CalendarFilterTD->findChild<QWidget*>("qt_calendar_calendarview");
      days->setFocus();
      // Right moves the day grid from 2000-01-01 to 2000-01-02.
      QTest::keyClick(days, Qt::Key_Right);
      followed = box->date();
      QTest::keyClick(days, Qt::Key_Return);
      if (d.isVisible()) d.reject();
    });
    QCOMPARE(d.Pick(QDateTime(QDate(2000, 1, 1), QTime(9, 5))), QDateTime(QDate(2000, 1, 2), QTime(9, 5)));
    QCOMPARE(followed, QDate(2000, 1, 2));  // the box follows the calendar
  }
};

}  // namespace tavik

// The moc include is needed because the Q_OBJECT test class is defined in this .cpp file.
QTEST_MAIN(tavik::TimeDateDialogTest)
#include "time_date_dialog_test.moc"
