// The about box. Texts come from the core (ui/about_text.h); this file only lays
// them out and starts the system-information program.
#include "ui/gui/about_dialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/about_text.h"
#include "ui/gui/product_image.h"
#include "ui/system_info.h"

namespace tavik {

namespace {

// Sets the objectName that the tests' findChild lookups rely on and returns the same pointer, so a
// control is created and named in one assignment.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

// The controls are created without a parent. setLayout later makes them children of the dialog,
// which then owns them.
AboutDialog::AboutDialog(PromptPort& prompt, QWidget* parent)
    : QDialog(parent),
      m_prompt(prompt),
      m_programDirs(SearchPathDirs(QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")))) {
  setObjectName(QStringLiteral("frmAbout"));

  picIcon = Named(new QLabel, "picIcon");
  picIcon->setPixmap(ProductImage(64));
  picIcon->setAccessibleName(tr("Product image"));
  lblTitle = Named(new QLabel, "lblTitle");
  QFont titleFont = lblTitle->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
  titleFont.setBold(true);
  lblTitle->setFont(titleFont);
  lblVersion = Named(new QLabel, "lblVersion");
  lblDescription = Named(new QLabel(QString::fromLatin1(kAboutDescription)), "lblDescription");
  lblDescription->setWordWrap(true);
  lblDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);
  cmdOK = Named(new QPushButton(tr("OK")), "cmdOK");
  // As the default button, OK is the one pressed by Enter.
  cmdOK->setDefault(true);
  cmdSysInfo = Named(new QPushButton(tr("&System Info...")), "cmdSysInfo");
  connect(cmdOK, &QPushButton::clicked, this, &AboutDialog::cmdOK_Click);
  connect(cmdSysInfo, &QPushButton::clicked, this, &AboutDialog::cmdSysInfo_Click);

  auto* texts = new QVBoxLayout;
  texts->addWidget(lblTitle);
  texts->addWidget(lblVersion);
  texts->addSpacing(8);
  texts->addWidget(lblDescription);
  texts->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(picIcon, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdSysInfo);
  top->addLayout(buttons);
  // picIcon, the text column and the button column sit side by side in one row. The stretch above
  // the buttons pushes them to the bottom.
  setLayout(top);
  resize(520, 200);

  // Called last because it writes into lblTitle and lblVersion, which must already exist.
  Form_Load();
}

QString AboutDialog::AppTitle() const {
  const QString name = QCoreApplication::applicationName();
  // Read on every call, so an application name set after construction still appears in later
  // prompts. An empty name falls back to kDefaultAppTitle.
  return name.isEmpty() ? QString::fromLatin1(kDefaultAppTitle) : name;
}

void AboutDialog::Form_Load() {
  setWindowTitle(AboutCaption(AppTitle()));
  lblVersion->setText(VersionLabel());
  lblTitle->setText(AppTitle());
}

void AboutDialog::cmdOK_Click() { close(); }

void AboutDialog::cmdSysInfo_Click() { StartSysInfo(); }

bool AboutDialog::StartSysInfo() {
  const QString program = FindSystemInfoProgram(m_programDirs);
  // An empty result from FindSystemInfoProgram and a failed startDetached both lead to the single
  // message below. The empty list starts the program with no arguments.
  if (!program.isEmpty() && QProcess::startDetached(program, {})) return true;
  // The answer is ignored; only the false return tells the caller that nothing was started.
  m_prompt.Ask(AppTitle(), QString::fromLatin1(kSysInfoUnavailable), PromptButtons::Ok);
  return false;
}

}  // namespace tavik
