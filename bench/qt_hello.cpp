// The peer for start-up comparisons: the smallest Qt 5 Widgets window with a line of text,
// built by bench/perf.sh from Debian's Qt packages and started the same way as the app.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel label("Hello");
    label.setWindowTitle("Hello");
    label.resize(390, 844);
    label.show();
    return application.exec();
}
