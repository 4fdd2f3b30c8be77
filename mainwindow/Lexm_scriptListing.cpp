// The script listing page (the object model as text, its folding and search). Until the
// listing is built into the window, building and clearing it do nothing.
#include "mainwindow/Lexm_main.h"

void TForm1::pexBuildListing(int) {}

void TForm1::pexClearListing() {}
