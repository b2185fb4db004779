/*
 * Passes a field's changed text through a filter, with the last accepted value beside the new one,
 * then writes back the text and cursor the filter returns.
 */
#include "core/widgets/champ_filtre.h"

#include <memory>

void attacherFiltre(QLineEdit* champ, FiltreSaisie filtre) {
    // Shared because the handler outlives this call and rewrites the value at each edit.
    auto ancienne = std::make_shared<ValeurSaisie>(ValeurSaisie{champ->text(), champ->cursorPosition()});
    auto f = std::make_shared<FiltreSaisie>(std::move(filtre));
    QObject::connect(champ, &QLineEdit::textChanged, champ, [champ, ancienne, f](const QString& texte) {
        if (texte == ancienne->texte) return;
        const ValeurSaisie r = (*f)(*ancienne, ValeurSaisie{texte, champ->cursorPosition()});
        *ancienne = r;
        if (champ->text() != r.texte) {
            const QSignalBlocker b(champ);
            champ->setText(r.texte);
        }
        champ->setCursorPosition(r.curseur);
    });
}
