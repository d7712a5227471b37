#pragma once

/** "--layout WIDTH HEIGHT": prints where the smoke run under wine clicks in a main window of that
    size on the screen, as the program lays its content out there at the scale it draws at (the
    settings' choice fitted to the display): one "name x y" line per place, in the screen's
    pixels from the content's top left. The program's own code and fonts under wine do the layout,
    so the clicks follow any change of it. Returns the process's exit code.
*/
int printWindowsLayout (int width, int height);
