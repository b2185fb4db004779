// The wheel over a drop-down list or a number box that the user has not entered scrolls the page;
// once entered, the wheel changes the value.

#include "core/widgets/filtre_molette.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

struct Page {
    QScrollArea zone;
    QWidget* contenu = new QWidget;
    QComboBox* liste = new QComboBox;
    QSpinBox* nombre = new QSpinBox;
    QLineEdit* autre = new QLineEdit;
    Page() {
        auto* v = new QVBoxLayout(contenu);
        liste->addItems({"Petite", "Moyenne", "Grande"});
        nombre->setRange(0, 100);
        nombre->setValue(50);
        v->addWidget(autre);
        v->addWidget(liste);
        v->addWidget(nombre);
        v->addSpacing(3000);
        zone.setWidget(contenu);
        zone.setWidgetResizable(true);
        zone.resize(400, 300);
        zone.show();
        zone.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&zone));
    }
    // One notch downwards over the widget, delivered as the window system would.
    void molette(QWidget* sur) {
        const QPointF p(sur->width() / 2.0, sur->height() / 2.0);
        QWheelEvent e(p, sur->mapToGlobal(p), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(sur, &e);
    }
    int defilement() const { return zone.verticalScrollBar()->value(); }
};

TEST(FiltreMolette, LaPageDefileTantQueLeChampNEstPasEntre) {
    filtremolette::installer();
    filtremolette::installer();  // once is enough; a second call changes nothing
    Page page;
    page.autre->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.autre->hasFocus(); }));

    for (QWidget* champ : {static_cast<QWidget*>(page.liste), static_cast<QWidget*>(page.nombre)}) {
        const int avant = page.defilement();
        page.molette(champ);
        EXPECT_GT(page.defilement(), avant) << champ->metaObject()->className();
        EXPECT_FALSE(champ->hasFocus());
    }
    EXPECT_EQ(page.liste->currentIndex(), 0);
    EXPECT_EQ(page.nombre->value(), 50);

    // Entered: the wheel works on the field, the page stays.
    page.zone.verticalScrollBar()->setValue(0);
    page.liste->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.liste->hasFocus(); }));
    page.molette(page.liste);
    EXPECT_EQ(page.liste->currentIndex(), 1);
    page.nombre->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.nombre->hasFocus(); }));
    page.molette(page.nombre);
    EXPECT_EQ(page.nombre->value(), 49);
    EXPECT_EQ(page.defilement(), 0);
}

}  // namespace
