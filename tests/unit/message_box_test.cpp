#include "platform/services/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

QString repeated(const char* part, int times) {
    return QString::fromUtf8(part).repeated(times);
}

}  // namespace

// A message naming a long path shows every character of it: the box fits on the screen,
// and no line of its text is wider than the label that shows it. Qt's own label cuts a
// line off where it finds no place to wrap, as in one long folder name.
TEST(MessageBoxTest, ALongPathIsShownWholeInABoxThatFitsOnTheScreen) {
    const QString paths[] = {
        "/home/user/" + repeated("averyverylongfoldername", 40) + "/shot.jpg",
        "/home/user/" + repeated("很长的文件夹名字", 30) + "/截图.jpg",
        "/srv" + repeated("/short", 200) + "/shot.jpg",
        "/home/user/My Pictures/" + repeated("name with spaces ", 30) + ".jpg",
        "/tmp/" + repeated("😀", 150) + ".jpg",  // characters outside the basic plane
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.left(40).toStdString());
        const QString text = "无法保存文件 " + path + "\n没有写入权限";
        std::unique_ptr<QMessageBox> box = make_message_box(nullptr, text.toStdString(), "");
        box->show();
        QApplication::processEvents();

        QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->frameGeometry().width(), screen.width());
        EXPECT_LE(box->frameGeometry().height(), screen.height());
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        // Every character is there, in order; only line breaks may have been added.
        EXPECT_EQ(QString(label->text()).remove('\n'), QString(text).remove('\n'));
        QFontMetrics metrics(label->font());
        for (const QString& line : label->text().split('\n')) {
            EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width())
                << line.toStdString();
        }
        int needed =
            label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_LE(needed, label->height());
        EXPECT_EQ(box->button(QMessageBox::Ok)->text(), "确定");
    }
}

// A name that looks like markup is shown as typed, not as formatted text.
TEST(MessageBoxTest, ANameLikeMarkupIsShownAsTyped) {
    const std::string text = "无法保存文件 /tmp/<b>bold</b>&amp;.jpg\n没有写入权限";
    ASSERT_TRUE(Qt::mightBeRichText(QString::fromStdString(text)));
    std::unique_ptr<QMessageBox> box = make_message_box(nullptr, text, "");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text().toStdString(), text);
}

// A short message keeps its own lines.
TEST(MessageBoxTest, AShortMessageIsShownAsWritten) {
    std::unique_ptr<QMessageBox> box =
        make_message_box(nullptr, "无法保存文件 /tmp/a.jpg\n没有写入权限", "");
    box->show();
    QApplication::processEvents();
    EXPECT_EQ(box->findChild<QLabel*>("qt_msgbox_label")->text(),
              "无法保存文件 /tmp/a.jpg\n没有写入权限");
    EXPECT_EQ(box->windowTitle(), " ");
}
