% Demo of qorvel: the area profile of a grey image, written as a PNG that
% shows the planes side by side, each labelled with its tree and threshold.
%
% Run it from the repository's root after the build:
%   octave-cli --eval "run('examples/demo.m')"
% It uses build/qorvel.mex unless qorvel is already on the path, and writes
% build/qorvel_demo.png unless `output` is set beforehand.

build = fullfile (canonicalize_file_name (fullfile (fileparts (mfilename ("fullpath")), "..")), "build");
if (! exist ("qorvel", "file"))
  addpath (build);
endif
if (! exist ("output", "var"))
  output = fullfile (build, "qorvel_demo.png");
endif

% The sombrero picture that Octave ships (package octave-common), in grey.
source = file_in_path (IMAGE_PATH, "octave-sombrero.png");
if (isempty (source))
  error ("demo: octave-sombrero.png not found in IMAGE_PATH");
endif
rgb = double (imread (source));
grey = uint8 (round (0.299 * rgb(:, :, 1) + 0.587 * rgb(:, :, 2) + 0.114 * rgb(:, :, 3)));

thresholds = [64 512 4096 32768];
tic;
planes = qorvel (grey, "area", thresholds, 8);
elapsed = toc;
printf ("input:  %s, %d x %d (%s)\n", class (grey), rows (grey), columns (grey), source);
printf ("output: %s, %s, area thresholds %s, 8-connectivity, rule min\n", class (planes),
        strjoin (arrayfun (@num2str, size (planes), "UniformOutput", false), " x "), mat2str (thresholds));
printf ("time:   %.3f s\n", elapsed);

% Labels of the planes: the min-tree filterings with the thresholds from the
% last to the first, the input, the max-tree filterings from the first.
n = numel (thresholds);
labels = [arrayfun(@(t) sprintf ("MIN-TREE %d", t), fliplr (thresholds), "UniformOutput", false), ...
          {"INPUT"}, ...
          arrayfun(@(t) sprintf ("MAX-TREE %d", t), thresholds, "UniformOutput", false)];

% A 5 x 7 pixel font for the characters of the labels.
glyph_chars = "0123456789AEIMNPRTUX- ";
glyph_rows = {
  "01110 10001 10011 10101 11001 10001 01110"   % 0
  "00100 01100 00100 00100 00100 00100 01110"   % 1
  "01110 10001 00001 00010 00100 01000 11111"   % 2
  "11111 00010 00100 00010 00001 10001 01110"   % 3
  "00010 00110 01010 10010 11111 00010 00010"   % 4
  "11111 10000 11110 00001 00001 10001 01110"   % 5
  "00110 01000 10000 11110 10001 10001 01110"   % 6
  "11111 00001 00010 00100 01000 01000 01000"   % 7
  "01110 10001 10001 01110 10001 10001 01110"   % 8
  "01110 10001 10001 01111 00001 00010 01100"   % 9
  "01110 10001 10001 11111 10001 10001 10001"   % A
  "11111 10000 10000 11110 10000 10000 11111"   % E
  "01110 00100 00100 00100 00100 00100 01110"   % I
  "10001 11011 10101 10101 10001 10001 10001"   % M
  "10001 10001 11001 10101 10011 10001 10001"   % N
  "11110 10001 10001 11110 10000 10000 10000"   % P
  "11110 10001 10001 11110 10100 10010 10001"   % R
  "11111 00100 00100 00100 00100 00100 00100"   % T
  "10001 10001 10001 10001 10001 10001 01110"   % U
  "10001 10001 01010 00100 01010 10001 10001"   % X
  "00000 00000 00000 11111 00000 00000 00000"   % -
  "00000 00000 00000 00000 00000 00000 00000"   % blank
};
scale = 2;
glyphs = cellfun (@(r) reshape (strrep (r, " ", "") == "1", 5, 7)', glyph_rows, "UniformOutput", false);

% Each plane halved (2 x 2 means) under its label; white gaps between.
gap = 12;
band = 7 * scale + 2 * gap;
tiles = cell (1, 2 * n + 1);
for k = 1:2 * n + 1
  plane = double (planes(1:2 * floor (end / 2), 1:2 * floor (end / 2), k));
  small = uint8 ((plane(1:2:end, 1:2:end) + plane(2:2:end, 1:2:end)
                  + plane(1:2:end, 2:2:end) + plane(2:2:end, 2:2:end)) / 4);
  text = false (7, 0);
  for c = labels{k}
    text = [text, glyphs{glyph_chars == c}, false(7, 1)];
  endfor
  text = kron (text, true (scale));
  head = 255 * ones (band, columns (small), "uint8");
  head(gap + (1:rows (text)), 1:min (columns (text), columns (small))) = ...
      255 * uint8 (! text(:, 1:min (columns (text), columns (small))));
  tiles{k} = [head; small; 255 * ones(gap, columns (small), "uint8")];
  if (k < 2 * n + 1)
    tiles{k} = [tiles{k}, 255 * ones(rows (tiles{k}), gap, "uint8")];
  endif
endfor
sheet = [255 * ones(rows (tiles{1}), gap, "uint8"), cell2mat(tiles), 255 * ones(rows (tiles{1}), gap, "uint8")];
imwrite (sheet, output);
printf ("wrote:  %s (%d x %d)\n", output, columns (sheet), rows (sheet));
