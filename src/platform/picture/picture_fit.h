// Where the picture stands in a frame: the page's canvas in its frame and the window's
// picture in the window, one rule for both.
#pragma once

namespace tempora {

struct PictureFit {
    int x = 0, y = 0;          // its top-left corner in the frame
    int width = 0, height = 0; // its size there
    int wholeScale = 0;        // the scale when whole, else 0
};

// The picture in a frame of frameWidth x frameHeight device pixels (each at least 1): the
// largest 4:3 size within it, or with wholePixels the largest whole scale (at least 1, so a
// smaller frame shows a part of it); centred, rounded down, never above the frame's top.
PictureFit fitPicture(int frameWidth, int frameHeight, bool wholePixels);

} // namespace tempora
