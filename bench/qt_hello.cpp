// The peer for start-up comparisons: the smallest Qt 5 Widgets window with a line of text,
// built by bench/perf.sh from Debian's Qt packages and started the same way as the app, at the
// app's canvas size (WIDTH HEIGHT, in points).
#include <QApplication>
#include <QLabel>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QApplication application(argc, argv);
    QLabel label("Hello");
    label.setWindowTitle("Hello");
    label.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    label.show();
    return application.exec();
}
