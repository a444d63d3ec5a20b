function test_crosscheck ()
  % Whole profiles of the plug-in against the brute-force reference (built
  % from the definitions, sharing no tree, sort or filter code with the
  % engine), on random small images of every class with plateaus and the
  % class's extreme values, for every attribute, rule and connectivity.
  rand ("seed", 2010);
  classes = {"int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64"};
  shapes = [6 7; 1 9; 8 1; 1 1; 11 10];
  attributes = {"a", "area"; "d", "diagonal"; "i", "inertia"; "s", "std"};
  rules = {"min", "max", "direct", "sub"};
  count = 0;
  failures = {};
  for k = 1:numel (classes)
    c = classes{k};
    levels = class_levels (c);
    for s = 1:rows (shapes)
      I = levels(randi (numel (levels), shapes(s, :)));
      for a = 1:rows (attributes)
        [name, long_name] = attributes{a, :};
        T = thresholds (long_name, size (I));
        for r = 1:numel (rules)
          for conn = [4 8]
            evalc ("q = qorvel (I, name, T, conn, rules{r});");
            expected = qorvel_reference (I, long_name, T, conn, rules{r});
            count++;
            if (! isequal (q, expected) || ! strcmp (class (q), c))
              failures{end+1} = sprintf ("%s %dx%d %s %s c%d: %s", c, rows (I), columns (I), long_name, rules{r},
                                         conn, mat2str (T));
            endif
          endfor
        endfor
      endfor
    endfor
  endfor
  if (! isempty (failures))
    printf ("%s\n", failures{:});
    error ("%d of %d profiles differ from the reference", numel (failures), count);
  endif
  printf ("cross-check: %d profiles equal to the reference\n", count);
endfunction

% A few grey levels of class c, its extremes among them.
function levels = class_levels (c)
  lo = intmin (c);
  hi = intmax (c);
  levels = unique ([lo, lo + 1, 0, 1, 2, 3, hi - 1, hi]);
endfunction

% Random thresholds for an attribute, unsorted, exact in its value type, with
% values around the attribute's range on the image.
function T = thresholds (attribute, extent)
  n = randi (4);
  switch (attribute)
    case "area"
      T = randi ([0, prod(extent) + 1], 1, n);
    case "diagonal"
      T = rand (1, n) * (norm (extent) + 1);
    case "inertia"
      T = double (single (rand (1, n) * 0.5));
    case "std"
      T = double (single (rand (1, n) * 2^(4 * randi (16))));
  endswitch
endfunction
