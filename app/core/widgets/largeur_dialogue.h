#pragma once
// A dialog's width: the wanted width, or the window's width less 48 when that is smaller.

class QWidget;

int responsiveDialogWidth(int largeurFenetre, int voulue);
// From the window that holds `contexte` (the wanted width when there is none).
int responsiveDialogWidth(const QWidget* contexte, int voulue);
