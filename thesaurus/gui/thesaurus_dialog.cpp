// frmThesaurus: layout, event forwarding and rendering of the model's view.
#include "thesaurus/gui/thesaurus_dialog.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace tavik {

namespace {

// Sets the object name and, when given, the tooltip, then returns the same pointer with its own
// type so creation and naming fit in one assignment.
template <typename W>
W* Named(W* widget, const char* name, const QString& toolTip = {}) {
  widget->setObjectName(QLatin1String(name));
  if (!toolTip.isEmpty()) widget->setToolTip(toolTip);
  return widget;
}

// Shows a list's rows and selection; rebuilt only when the words changed so the
// scroll position survives.
void ShowList(QListWidget* list, const QStringList& words, int row) {
  // The blocker keeps currentRowChanged from reaching the handlers in Connect, which would feed
  // the model and call Render again from inside Render. Comparing texts first leaves an unchanged
  // list alone, so it keeps its scroll position; a row of -1 clears both the current row and any
  // highlighted selection.
  const QSignalBlocker block(list);
  QStringList shown;
  for (int i = 0; i < list->count(); ++i) shown.append(list->item(i)->text());
  if (shown != words) {
    list->clear();
    list->addItems(words);
  }
  if (row >= 0) {
    list->setCurrentRow(row);
  } else {
    list->setCurrentRow(-1);
    list->clearSelection();
  }
}

}  // namespace

// The model exists before the controls are built, and Render runs last because it writes into
// every control BuildControls created.
ThesaurusDialog::ThesaurusDialog(ThesaurusStore& store, const QString& setupDir, LogSink& log,
                                 QWidget* parent)
    : QDialog(parent), m_model(store, setupDir, log) {
  setObjectName(QStringLiteral("frmThesaurus"));
  setWindowTitle(tr("Word Senses"));
  BuildControls();
  Connect();
  Render();  // boxes hidden, part-of-speech buttons disabled
}

// Widgets are made without a parent and are adopted through the layouts, whose top layout is
// installed on the dialog itself.
void ThesaurusDialog::BuildControls() {
  lstQWords = Named(new QListWidget, "lstQWords", tr("Select query word"));
  lstDWords = Named(new QListWidget, "lstDWords", tr("Select defined word"));
  // Item views take no name from their buddy labels.
  lstQWords->setAccessibleName(tr("Query Words"));
  lstDWords->setAccessibleName(tr("Defined Words"));
  auto* qLabel = Named(new QLabel(tr("&Query Words :")), "lblQWords");
  qLabel->setBuddy(lstQWords);
  auto* dLabel = Named(new QLabel(tr("&Defined Words :")), "lblDWords");
  dLabel->setBuddy(lstDWords);
  cmdAdd = Named(new QPushButton(tr("&Add to Defined")), "cmdAdd",
                 tr("Add currently selected query word to defined word list"));

  auto* words = new QVBoxLayout;
  words->addWidget(qLabel);
  words->addWidget(lstQWords);
  words->addWidget(cmdAdd);
  words->addWidget(dLabel);
  words->addWidget(lstDWords);

  lblIntro2 = Named(new QLabel(tr("Select Synonyms From The Following Word Senses :")), "lblIntro2");
  lblIntro = Named(new QLabel, "lblIntro");
  QFont introFont = lblIntro->font();
  introFont.setBold(true);
  lblIntro->setFont(introFont);
  // Plain text keeps characters in the model's intro text from being read as markup.
  lblIntro->setTextFormat(Qt::PlainText);

  fraWordUsages = Named(new QGroupBox(tr("Word Usages")), "fraWordUsages");
  const char* usageNames[] = {"optNoun", "optVerb", "optAdj", "optAdv"};
  const QString usageCaptions[] = {tr("&Noun"), tr("&Verb"), tr("Ad&jective"), tr("Adve&rb")};
  auto* usages = new QHBoxLayout(fraWordUsages);
  // The order noun, verb, adjective, adverb must match kNoun + i, which Connect and Render use to
  // map each button to a usage.
  for (int i = 0; i < 4; ++i) {
    optUsage[i] = Named(new QRadioButton(usageCaptions[i]), usageNames[i], tr("Choose word usage"));
    usages->addWidget(optUsage[i]);
  }
  usages->addStretch();

  auto* senses = new QVBoxLayout;
  for (int i = 0; i < kSenseBoxes; ++i) {
    chkArray[i] = new QCheckBox;
    chkArray[i]->setObjectName(QStringLiteral("chkArray%1").arg(i));
    chkArray[i]->setToolTip(tr("Check word sense"));
    senses->addWidget(chkArray[i]);
  }
  senses->addStretch();

  // The page buttons carry arrows instead of captions; screen readers get a name.
  cmdPreviousPage = Named(new QPushButton, "cmdPreviousPage", tr("Retrieve previous page of word senses"));
  cmdPreviousPage->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  cmdPreviousPage->setAccessibleName(tr("Previous page"));
  cmdPreviousPage->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  cmdNextPage = Named(new QPushButton, "cmdNextPage", tr("Retrieve next page of word senses"));
  cmdNextPage->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  cmdNextPage->setAccessibleName(tr("Next page"));
  cmdNextPage->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  cmdThesaurusExit =
      Named(new QPushButton(tr("E&xit")), "cmdThesaurusExit", tr("Exit the Thesaurus Word Sense form"));
  cmdThesaurusExit->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdPreviousPage);
  buttons->addWidget(cmdNextPage);
  buttons->addStretch();
  buttons->addWidget(cmdThesaurusExit);

  auto* right = new QVBoxLayout;
  right->addWidget(lblIntro2);
  right->addWidget(lblIntro);
  right->addWidget(fraWordUsages);
  // A stretch factor of 1 gives the sense boxes the spare height of the right-hand column.
  right->addLayout(senses, 1);
  right->addLayout(buttons);

  auto* top = new QHBoxLayout(this);
  top->addLayout(words);
  // The right-hand column takes the spare width when the dialog grows.
  top->addLayout(right, 1);

  // Room for five three-line captions of 80-character lines without resizing.
  const QFontMetrics metrics(font());
  // With an 'x' 7 pixels wide and a 16-pixel line, this asks for at least 770 by 480 pixels.
  setMinimumSize(metrics.horizontalAdvance(QLatin1Char('x')) * 110, metrics.lineSpacing() * 30);

  // Focus runs down the word column, into the usage buttons, through the sense boxes in index
  // order from the last usage button, then to the page and Exit buttons.
  setTabOrder(lstQWords, cmdAdd);
  setTabOrder(cmdAdd, lstDWords);
  setTabOrder(lstDWords, optUsage[0]);
  QWidget* previous = optUsage[3];
  for (QCheckBox* box : chkArray) {
    setTabOrder(previous, box);
    previous = box;
  }
  setTabOrder(previous, cmdPreviousPage);
  setTabOrder(cmdPreviousPage, cmdNextPage);
  setTabOrder(cmdNextPage, cmdThesaurusExit);
}

// Each handler forwards the event to the model and then calls Render, so the controls show the
// model's view after every change.
void ThesaurusDialog::Connect() {
  connect(lstQWords, &QListWidget::currentRowChanged, this, [this](int row) {
    // Rows of -1, meaning no current item, are not forwarded to the model.
    if (row < 0) return;
    m_model.SelectQueryWord(row);
    Render();
  });
  connect(lstDWords, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    m_model.SelectDefinedWord(row);
    Render();
  });
  connect(cmdAdd, &QPushButton::clicked, this, [this] {
    m_model.AddToDefined();
    Render();
  });
  for (int i = 0; i < 4; ++i) {
    // toggled fires for the button switched off as well as the one switched on; only the latter
    // reaches ChooseUsage, so a switch makes one call.
    connect(optUsage[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (!on) return;
      m_model.ChooseUsage(kNoun + i);
      Render();
    });
  }
  for (int i = 0; i < kSenseBoxes; ++i) {
    // clicked, unlike toggled, is not emitted by setChecked, so the check states Render writes
    // never reach CheckSense even without its blocker.
    connect(chkArray[i], &QCheckBox::clicked, this, [this, i](bool checked) {
      m_model.CheckSense(i, checked);
      Render();
    });
  }
  connect(cmdNextPage, &QPushButton::clicked, this, [this] {
    m_model.NextPage();
    Render();
  });
  connect(cmdPreviousPage, &QPushButton::clicked, this, [this] {
    m_model.PreviousPage();
    Render();
  });
  // Exit only hides; hideEvent then ends a waiting ChooseSynonyms.
  connect(cmdThesaurusExit, &QPushButton::clicked, this, &QWidget::hide);
}

// Lists, usage buttons and sense boxes are written under signal blockers, so rendering never calls
// back into the model.
void ThesaurusDialog::Render() {
  const SenseDialogView& v = m_model.View();
  ShowList(lstQWords, v.queryWords, v.queryRow);
  ShowList(lstDWords, v.definedWords, v.definedRow);
  lblIntro->setText(v.intro);
  for (int i = 0; i < 4; ++i) {
    QRadioButton* option = optUsage[i];
    const QSignalBlocker block(option);
    // Exclusive radio buttons cannot all be turned off otherwise.
    option->setAutoExclusive(false);
    option->setChecked(v.usage == kNoun + i);
    option->setAutoExclusive(true);
    option->setEnabled(v.usageEnabled[i]);
  }
  cmdPreviousPage->setVisible(v.page.buttonsVisible);
  cmdPreviousPage->setEnabled(v.page.previousEnabled);
  cmdNextPage->setVisible(v.page.buttonsVisible);
  cmdNextPage->setEnabled(v.page.nextEnabled);
  for (int i = 0; i < kSenseBoxes; ++i) {
    const SenseBox& box = v.boxes[i];
    QCheckBox* check = chkArray[i];
    const QSignalBlocker block(check);
    // Hidden boxes keep their last caption and check state; only the visible ones are rewritten.
    if (box.visible) {
      QString caption = box.caption;
      check->setText(caption.replace(QLatin1Char('&'), QLatin1String("&&")));  // no mnemonics in glosses
      check->setChecked(box.checked);
    }
    check->setVisible(box.visible);
  }
}

void ThesaurusDialog::Init() {
  m_model.Init();
  Render();
}

void ThesaurusDialog::SetWords(const QStringList& words) {
  m_model.SetWords(words);
  Render();
}

void ThesaurusDialog::SetSynonyms(const QString& word) {
  m_model.SetSynonyms(word);
  Render();
}

QStringList ThesaurusDialog::GetSynonymsForWord(const QString& word) {
  QStringList synonyms = m_model.GetSynonymsForWord(word);
  Render();
  return synonyms;
}

QList<QStringList> ThesaurusDialog::ChooseSynonyms(const QStringList& words) {
  Init();
  show();
  raise();
  activateWindow();
  SetWords(words);
  // If the dialog did not become visible, or a wait is already running because this call came from
  // inside that loop, it does not wait and answers at once from the model's current choices.
  if (isVisible() && !m_waiting) {
    QEventLoop loop;
    m_waiting = &loop;
    // exec blocks here, still running events, until hideEvent calls quit.
    loop.exec();
    m_waiting = nullptr;
  }
  QList<QStringList> lists;
  lists.reserve(words.size());
  // The result holds one list per input word, in input order.
  for (const QString& word : words) lists.append(GetSynonymsForWord(word));
  return lists;
}

// Escape only hides the dialog, which lets hideEvent end the wait as Exit does.
void ThesaurusDialog::reject() { hide(); }

void ThesaurusDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Minimizing sends a hide event too, but the dialog stays visible then.
  if (m_waiting && !isVisible()) m_waiting->quit();
}

}  // namespace tavik
