#include "splash/splash.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "startup/startup.h"

namespace orv::splash {
namespace {

// Twips, 15 to a pixel at 96 dots per inch, to the nearest pixel; a sliver still gets one.
int Px(int twips) { return std::max(1, (twips * 2 + 15) / 30); }

// Line1 to Line4: the frame, drawn over the picture. Each line is 10000 twips long from its
// start, and the window cuts it off at its edges.
class FrameLines final : public QWidget {
 public:
  explicit FrameLines(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 0));
    const int length = 10000 / 15;
    const int right = width() - Px(10);
    const int bottom = height() - Px(10);
    p.drawLine(0, 0, 0, length);
    p.drawLine(0, 0, length, 0);
    p.drawLine(right, 0, right, length);
    p.drawLine(0, bottom, length, bottom);
  }
};

// The first ordinary file the folder lists, in the file system's own order; "" when none.
std::string FirstFileName(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec)) return entry.path().filename().string();
  }
  return "";
}

}  // namespace

void Pause(double seconds) {
  QElapsedTimer clock;  // monotonic
  clock.start();
  const qint64 wanted = static_cast<qint64>(seconds * 1000.0);
  // The timer wakes the wait below when no window event comes.
  QTimer wake;
  wake.start(20);
  while (clock.elapsed() < wanted) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

Splash::Splash(settings::SettingsStore& store, std::string programFolder, PauseFunction pause)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      store_(store),
      programFolder_(std::move(programFolder)),
      pause_(std::move(pause)) {
  setObjectName(QStringLiteral("Splash"));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  image1_ = new QLabel(this);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  check1_ = new QCheckBox(QStringLiteral("Hide this at next startup"), this);
  check1_->setObjectName(QStringLiteral("Check1"));
  QFont font(QStringLiteral("Arial"), 9);
  font.setBold(true);
  check1_->setFont(font);
  check1_->setGeometry(Px(120), 0, Px(4215), Px(375));
  lines_ = new FrameLines(this);
  connect(check1_, &QCheckBox::clicked, this, &Splash::Check1_Click);
}

void Splash::SplashShow() {
  if (store_.ReadNumber("ShowAgain", 0) != 0) return;
  const std::string path = programFolder_ + "/Splash/" + FirstFileName(programFolder_ + "/Splash");
  if (!startup::FileExists(path) || !std::filesystem::is_regular_file(path)) return;
  // A first file that is no picture shows nothing, and start-up goes on.
  QPixmap picture;
  if (!picture.load(QString::fromStdString(path)) || picture.isNull()) return;
  setWindowTitle(QStringLiteral("Orvandel"));
  image1_->setPixmap(picture);
  // The picture at the top left, 300 twips of band below it for the check box.
  image1_->setGeometry(0, 0, picture.width(), picture.height() + Px(300));
  setFixedSize(image1_->size());
  check1_->move(check1_->x(), image1_->height() - check1_->height() - Px(20));
  lines_->setGeometry(0, 0, width(), height());
  lines_->raise();
  show();
  startup::CentreOnScreen(*this);
  pause_(startup::InDevelopmentEnvironment() ? 0.4 : 4.0);
  hide();
}

void Splash::Check1_Click() { store_.Write("ShowAgain", check1_->isChecked() ? "1" : "0"); }

}  // namespace orv::splash
