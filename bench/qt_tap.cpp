// The peer for input latency: the smallest Qt 5 Widgets window with a button and a label whose
// text changes when the button is clicked, built by bench/perf.sh from Debian's Qt packages and
// tapped the same way as the app's keypad. Its geometry comes from the app's own, in points
// (Qt's device-independent pixels; QT_SCALE_FACTOR gives the scale):
//
//   qt_tap WIDTH HEIGHT LABEL_X LABEL_Y LABEL_W LABEL_H BUTTON_X BUTTON_Y BUTTON_W BUTTON_H FONT_SIZE
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 12) return 2;
    QApplication application(argc, argv);
    int n[11];
    for (int i = 0; i < 11; ++i)
        n[i] = std::atoi(argv[i + 1]);
    QWidget window;
    window.setWindowTitle("Qt tap");
    window.resize(n[0], n[1]);
    QLabel label("$0", &window);
    label.setGeometry(n[2], n[3], n[4], n[5]);
    label.setAlignment(Qt::AlignCenter);
    QFont font = label.font();
    font.setPixelSize(n[10]);
    font.setBold(true);
    label.setFont(font);
    QPushButton button("1", &window);
    button.setGeometry(n[6], n[7], n[8], n[9]);
    QObject::connect(&button, &QPushButton::clicked,
                     [&label] { label.setText(label.text() == "$0" ? "$1" : "$0"); });
    window.show();
    return application.exec();
}
