/*
 * Caps a dialog's wanted width so that it leaves 48 pixels of its window free: 360 wanted in a
 * 380-pixel window gives 332.
 */
#include "core/widgets/largeur_dialogue.h"

#include <QWidget>

#include <algorithm>

int responsiveDialogWidth(int largeurFenetre, int voulue) { return std::min(voulue, largeurFenetre - 48); }

int responsiveDialogWidth(const QWidget* contexte, int voulue) {
    if (!contexte || !contexte->window()) return voulue;
    return responsiveDialogWidth(contexte->window()->width(), voulue);
}
