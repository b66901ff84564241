#include "symbols.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <thread>

namespace {

// Names on the left are the ones the views use; the comment gives the font's own name.
const QHash<QString, char32_t> &table()
{
    static const QHash<QString, char32_t> symbols {
        { QStringLiteral("archivebox"), 0xE149 }, // archive
        { QStringLiteral("arrow.clockwise"), 0xE41A }, // rotate_right
        { QStringLiteral("arrow.down.circle"), 0xF181 }, // arrow_circle_down
        { QStringLiteral("arrow.down.circle.fill"), 0xF000 }, // download_for_offline
        { QStringLiteral("arrow.down.doc"), 0xE2C4 }, // file_download
        { QStringLiteral("arrow.down.right.and.arrow.up.left"), 0xF1CF }, // close_fullscreen
        { QStringLiteral("arrow.down.to.line"), 0xF090 }, // download
        { QStringLiteral("arrow.right"), 0xE5C8 }, // arrow_forward
        { QStringLiteral("arrow.triangle.2.circlepath"), 0xE627 }, // sync
        { QStringLiteral("arrow.triangle.merge"), 0xE252 }, // merge_type
        { QStringLiteral("arrow.up.arrow.down"), 0xE8D5 }, // swap_vert
        { QStringLiteral("arrow.up.left.and.arrow.down.right"), 0xF1CE }, // open_in_full
        { QStringLiteral("arrow.up.right"), 0xF1E1 }, // north_east
        { QStringLiteral("arrow.uturn.backward"), 0xE166 }, // undo
        { QStringLiteral("book.closed"), 0xEA19 }, // menu_book
        { QStringLiteral("bubble.left.and.text.bubble.right"), 0xE0BF }, // forum
        { QStringLiteral("character.bubble"), 0xE8E2 }, // translate
        { QStringLiteral("checkmark"), 0xE5CA }, // check
        { QStringLiteral("checkmark.circle.fill"), 0xE86C }, // check_circle
        { QStringLiteral("checkmark.seal"), 0xEF76 }, // verified
        { QStringLiteral("checkmark.shield"), 0xE8E8 }, // verified_user
        { QStringLiteral("chevron.down"), 0xE5CF }, // expand_more
        { QStringLiteral("chevron.left"), 0xE5CB }, // chevron_left
        { QStringLiteral("chevron.left.forwardslash.chevron.right"), 0xE86F }, // code
        { QStringLiteral("chevron.right"), 0xE5CC }, // chevron_right
        { QStringLiteral("clock"), 0xE8B5 }, // schedule
        { QStringLiteral("clock.arrow.circlepath"), 0xE889 }, // history
        { QStringLiteral("crop"), 0xE3BE }, // crop
        { QStringLiteral("desktopcomputer"), 0xE30C }, // desktop_windows
        { QStringLiteral("doc"), 0xE873 }, // description
        { QStringLiteral("doc.on.doc"), 0xE173 }, // file_copy
        { QStringLiteral("doc.text"), 0xEF42 }, // article
        { QStringLiteral("doc.text.magnifyingglass"), 0xE880 }, // find_in_page
        { QStringLiteral("doc.viewfinder"), 0xE5FA }, // document_scanner
        { QStringLiteral("drop"), 0xE798 }, // water_drop
        { QStringLiteral("eraser"), 0xE664 }, // auto_fix_normal
        { QStringLiteral("exclamationmark"), 0xE645 }, // priority_high
        { QStringLiteral("exclamationmark.arrow.circlepath"), 0xE629 }, // sync_problem
        { QStringLiteral("exclamationmark.icloud"), 0xE2C1 }, // cloud_off
        { QStringLiteral("exclamationmark.triangle"), 0xF083 }, // warning_amber
        { QStringLiteral("exclamationmark.triangle.fill"), 0xE002 }, // warning
        { QStringLiteral("eye.slash"), 0xE8F5 }, // visibility_off
        { QStringLiteral("film"), 0xE02C }, // movie
        { QStringLiteral("folder"), 0xE2C8 }, // folder_open
        { QStringLiteral("folder.fill"), 0xE2C7 }, // folder
        { QStringLiteral("gearshape"), 0xE8B8 }, // settings
        { QStringLiteral("hand.tap"), 0xE913 }, // touch_app
        { QStringLiteral("highlighter"), 0xE22B }, // border_color
        { QStringLiteral("hourglass"), 0xE88B }, // hourglass_empty
        { QStringLiteral("icloud"), 0xE2BD }, // cloud
        { QStringLiteral("icloud.and.arrow.up"), 0xE2C3 }, // cloud_upload
        { QStringLiteral("info.circle"), 0xE88E }, // info
        { QStringLiteral("laptopcomputer"), 0xE320 }, // laptop_mac
        { QStringLiteral("line.3.horizontal"), 0xE5D2 }, // menu
        { QStringLiteral("link"), 0xE157 }, // link
        { QStringLiteral("list.bullet"), 0xE241 }, // format_list_bulleted
        { QStringLiteral("list.bullet.rectangle"), 0xE0EE }, // list_alt
        { QStringLiteral("lock"), 0xE897 }, // lock
        { QStringLiteral("lock.open"), 0xE898 }, // lock_open
        { QStringLiteral("macwindow"), 0xE069 }, // web_asset
        { QStringLiteral("magnifyingglass"), 0xE8B6 }, // search
        { QStringLiteral("mic"), 0xE029 }, // mic
        { QStringLiteral("number"), 0xE9EF }, // tag
        { QStringLiteral("paintpalette"), 0xE40A }, // palette
        { QStringLiteral("pencil.line"), 0xE3C9 }, // edit
        { QStringLiteral("person"), 0xE7FD }, // person
        { QStringLiteral("person.crop.circle"), 0xE853 }, // account_circle
        { QStringLiteral("person.crop.circle.badge.checkmark"), 0xE174 }, // how_to_reg
        { QStringLiteral("person.crop.rectangle"), 0xE416 }, // portrait
        { QStringLiteral("photo"), 0xE3F4 }, // image
        { QStringLiteral("photo.stack"), 0xE3B6 }, // collections
        { QStringLiteral("play.fill"), 0xE037 }, // play_arrow
        { QStringLiteral("plus"), 0xE145 }, // add
        { QStringLiteral("point.3.connected.trianglepath.dotted"), 0xE9F4 }, // hub
        { QStringLiteral("qrcode"), 0xEF6B }, // qr_code
        { QStringLiteral("questionmark.circle"), 0xE8FD }, // help_outline
        { QStringLiteral("rectangle.on.rectangle"), 0xE41B }, // slideshow
        { QStringLiteral("rectangle.portrait.and.arrow.right"), 0xE9BA }, // logout
        { QStringLiteral("rectangle.split.2x1"), 0xE3B9 }, // compare
        { QStringLiteral("scalemass"), 0xEB5F }, // scale
        { QStringLiteral("scissors"), 0xE14E }, // content_cut
        { QStringLiteral("seal"), 0xE982 }, // approval
        { QStringLiteral("signature"), 0xE746 }, // draw
        { QStringLiteral("sparkles"), 0xE65F }, // auto_awesome
        { QStringLiteral("speaker.slash"), 0xE04F }, // volume_off
        { QStringLiteral("square.3.layers.3d"), 0xE53B }, // layers
        { QStringLiteral("square.grid.2x2"), 0xE9B0 }, // grid_view
        { QStringLiteral("square.split.2x1"), 0xE949 }, // vertical_split
        { QStringLiteral("tablecells"), 0xE265 }, // table_chart
        { QStringLiteral("text.quote"), 0xE244 }, // format_quote
        { QStringLiteral("textformat"), 0xE262 }, // text_fields
        { QStringLiteral("textformat.alt"), 0xE167 }, // font_download
        { QStringLiteral("trash"), 0xE872 }, // delete
        { QStringLiteral("waveform"), 0xE1B8 }, // graphic_eq
        { QStringLiteral("wifi.exclamationmark"), 0xE648 }, // wifi_off
        { QStringLiteral("wrench.adjustable"), 0xE869 }, // build
        { QStringLiteral("xmark"), 0xE5CD }, // close
        { QStringLiteral("xmark.circle.fill"), 0xE5C9 }, // cancel
    };
    return symbols;
}

}

namespace Symbols {

char32_t codepoint(const QString &name)
{
    return table().value(name, 0);
}

QString glyph(const QString &name)
{
    char32_t code = codepoint(name);
    if (!code)
        code = codepoint(QStringLiteral("doc"));
    return QString::fromUcs4(&code, 1);
}

QIcon icon(const QString &name, const QColor &colour)
{
    QIcon made;
    for (const int size : { 16, 22, 24, 32, 48, 64 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QFont font(Fonts::symbolFamily());
        font.setPixelSize(size);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph(name));
        painter.end();
        made.addPixmap(pixmap);
    }
    // Desktops that tint monochrome icons may recolour it to suit their panel.
    made.setIsMask(true);
    return made;
}

QStringList names()
{
    QStringList all = table().keys();
    all.sort();
    return all;
}

}

namespace Fonts {

bool install()
{
    static const bool installed = [] {
        const char *const files[] = {
            ":/lumaro/fonts/Inter-Regular.otf",   ":/lumaro/fonts/Inter-Medium.otf",
            ":/lumaro/fonts/Inter-SemiBold.otf",  ":/lumaro/fonts/Inter-Bold.otf",
            ":/lumaro/fonts/Inter-ExtraBold.otf", ":/lumaro/fonts/MaterialIcons-Regular.ttf",
        };
        bool ok = true;
        for (const char *file : files)
            ok = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 && ok;
        return ok;
    }();
    return installed;
}

void preload()
{
    std::thread([] { install(); }).detach();
}

QString textFamily()
{
    return QStringLiteral("Inter");
}

QString symbolFamily()
{
    return QStringLiteral("Material Icons");
}

}
