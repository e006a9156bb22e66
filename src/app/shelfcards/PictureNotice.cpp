/*
 * Picks the sentence shown for a refused picture; a refusal of none leaves the switch and gives an
 * empty string.
 */
#include "shelfcards/PictureNotice.h"

#include "settings/Localization.h"

QString PictureNotice::text(ImageSafety::Refusal refusal)
{
    switch (refusal) {
    case ImageSafety::Refusal::tooLarge:
        return Localization::text("图片过大，无法显示");
    case ImageSafety::Refusal::unreadable:
        return Localization::text("图片已损坏或格式无法识别，无法显示");
    case ImageSafety::Refusal::none:
        break;
    }
    return {};
}
