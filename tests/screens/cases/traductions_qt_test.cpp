// The toolkit's own texts a cashier meets (standard buttons, the context menu of a text field, the
// file dialog) come out in French once the translations are installed.

#include "main/traductions_qt.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Installs the French translations, then builds a text field's context menu, a button box and a
// file dialog and reads their visible texts back. The installation comes first because the toolkit
// looks its texts up as the widgets are built. Mnemonic ampersands are removed before comparing,
// and menu entries also lose the shortcut after the tab, so "&Copier\tCtrl+C" compares as
// "Copier".
QStringList textesMenu(QMenu* m) {
    QStringList t;
    for (QAction* a : m->actions())
        if (!a->isSeparator()) t << a->text().remove(u'&').section(u'\t', 0, 0);
    return t;
}

}  // namespace

TEST(TraductionsQt, LesTextesDuToolkitSontEnFrancais) {
    ASSERT_TRUE(installerTraductionsQt());
    EXPECT_TRUE(installerTraductionsQt());  // a second call changes nothing

    QLineEdit champ;
    champ.setText(QStringLiteral("Castel"));
    const std::unique_ptr<QMenu> menu(champ.createStandardContextMenu());
    const QStringList actions = textesMenu(menu.get());
    EXPECT_TRUE(actions.contains(QStringLiteral("Copier"))) << actions.join(u'|').toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("Coller"))) << actions.join(u'|').toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("Copy")));

    QDialogButtonBox boutons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(boutons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Annuler"));
    EXPECT_EQ(boutons.button(QDialogButtonBox::Save)->text().remove(u'&'), QStringLiteral("Enregistrer"));

    QFileDialog dialogue(nullptr, QStringLiteral("Choisir le logo"));
    // The widget dialog has QLabel children that findChildren can read; a native dialog belongs to
    // the platform and would leave the list without them.
    dialogue.setOption(QFileDialog::DontUseNativeDialog);
    QStringList libelles;
    for (QLabel* l : dialogue.findChildren<QLabel*>()) libelles << l->text().remove(u'&');
    // Either wording of the folder label is accepted, so the test does not depend on which
    // translation is loaded.
    EXPECT_TRUE(libelles.contains(QStringLiteral("Regarder dans :")) ||
                libelles.contains(QStringLiteral("Voir dans :")))
        << libelles.join(u'|').toStdString();
}
