// Build tool: renders the viewer's icons from SVG into the PNG, BMP and ICO files its resources name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace {

// Symbolic pictures are one colour: keep their coverage, paint it in the state's colour.
void recolour(QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(colour.red(), colour.green(), colour.blue(), qAlpha(line[x]));
    }
}

QImage render(QSvgRenderer& svg, int size, bool stacked)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!stacked) {
        svg.render(&painter, QRectF(0, 0, size, size));
        return image;
    }
    // The batch form: a second copy behind the first, showing only where the front one leaves room.
    const qreal part = size * 0.72;
    const qreal offset = size - part;
    svg.render(&painter, QRectF(0, 0, part, part));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(
        QRectF(offset - size * 0.06, offset - size * 0.06, part + size * 0.06, part + size * 0.06), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    svg.render(&painter, QRectF(offset, offset, part, part));
    return image;
}

bool write(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != "bmp")
        return QImageWriter(path, suffix == "ico" ? "ico" : "png").write(image);
    // A bitmap has no transparency: lay the picture on the tool strip's background.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter(&opaque).drawImage(0, 0, image);
    return QImageWriter(path, "bmp").write(opaque);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_render <render list>\n");
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "icon_render: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextStream in(&list);
    in.setCodec("UTF-8");
    int failures = 0;
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split('\t');
        if (f.size() != 5)
            continue;
        QSvgRenderer svg(f[2]);
        const int size = f[1].toInt();
        if (!svg.isValid() || size <= 0) {
            std::fprintf(stderr, "icon_render: cannot render %s\n", qPrintable(f[2]));
            ++failures;
            continue;
        }
        QImage image = render(svg, size, f[4] == "stack").convertToFormat(QImage::Format_ARGB32);
        if (f[3] != "keep")
            recolour(image, QColor(f[3]));
        if (!write(image, f[0])) {
            std::fprintf(stderr, "icon_render: cannot write %s\n", qPrintable(f[0]));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
