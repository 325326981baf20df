#pragma once
// The zoom of the report previews: the whole page or the page width in a
// preview of W x H pixels, rounded to the nearest whole number with halves
// going to the even one.

int WholePageZoom(int width, int height, bool landscape);
int PageWidthZoom(int width, bool landscape);
