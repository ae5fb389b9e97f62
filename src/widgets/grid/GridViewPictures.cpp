#include "grid/GridViewPictures.h"

#include <QHash>

static void initPictureResources()
{
    // The pictures live in a resource file of this (static) library; this
    // reference keeps the linker from dropping it.
    Q_INIT_RESOURCE(GridPictures);
}

namespace GridViewPictures {

QPixmap picture(const QString &name)
{
    static QHash<QString, QPixmap> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    static const bool initialized = (initPictureResources(), true);
    Q_UNUSED(initialized);
    QPixmap pixmap(QStringLiteral(":/pictures/%1.png").arg(name));
    cache.insert(name, pixmap);
    return pixmap;
}

QPixmap checkBox(bool checked, bool pressed)
{
    if (checked)
        return picture(pressed ? QStringLiteral("YESPRESS") : QStringLiteral("YES"));
    return picture(pressed ? QStringLiteral("NOPRESS") : QStringLiteral("NO"));
}

} // namespace GridViewPictures
