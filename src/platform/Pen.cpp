/*
 * Hands out shared stock pens that callers must not delete; a CreatePen on one changes it for all
 * its users.
 */
#include "platform/Pen.h"

namespace platform {

Pen* Pen::Stock(int index) {
    static Pen white(PS_SOLID, 0, RGB(255, 255, 255));
    static Pen black(PS_SOLID, 0, RGB(0, 0, 0));
    static Pen none(PS_NULL, 0, 0);
    switch (index) {
        case WHITE_PEN: return &white;
        case BLACK_PEN: return &black;
        case NULL_PEN: return &none;
        default: return nullptr;
    }
}

}  // namespace platform
