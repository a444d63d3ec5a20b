function test_outputs ()
  % What valid calls return: class and size, the unfiltered middle plane, the
  % attribute aliases, the default rules, the threshold conversions, the
  % connectivity values and the shapes of the image and of the thresholds.
  f = {};

  % Few grey levels and plateaus, so that the rules and the connectivities
  % give different profiles.
  rand ("seed", 7);
  I = uint8 (floor (rand (7, 9) * 6));
  L = [1 2 4 7];

  %% Every class: output class and size, and its extremes unchanged in the
  %% middle plane (the maximum in the last pixel).
  classes = {"int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64"};
  for k = 1:numel (classes)
    c = classes{k};
    lo = intmin (c);
    hi = intmax (c);
    X = [lo, 0, 1; hi, lo, 0; 1, 0, hi];
    for attribute = {"a", "d", "i", "s"}
      q = qorvel (X, attribute{1}, [2 3]);
      label = sprintf ("%s %s", c, attribute{1});
      f = check (f, strcmp (class (q), c), [label ": class"]);
      f = check (f, isequal (size (q), [3 3 5]), [label ": size"]);
      f = check (f, isequal (q(:, :, 3), X), [label ": middle plane"]);
    endfor
  endfor
  f = check (f, isequal (size (qorvel (int16 (5), "a", 1)), [1 1 3]), "1x1 image, one threshold");
  f = check (f, isequal (size (qorvel (I, "a", L)), [7 9 9]), "7x9 image, four thresholds");

  %% Aliases select the same attribute.
  for pair = {{"a", "area"}, {"d", "diagonal"}, {"i", "inertia"}, {"s", "std"}}
    [short, long] = pair{1}{:};
    for rule = {"min", "max", "direct", "sub"}
      f = check (f, isequal (quiet_qorvel (I, short, L, 8, rule{1}), quiet_qorvel (I, long, L, 8, rule{1})),
             sprintf ("alias %s/%s, rule %s", short, long, rule{1}));
    endfor
  endfor

  %% Default rules: min for area and diagonal, sub for inertia and deviation,
  %% also with an empty rule, which prints nothing. The four rules agree for
  %% increasing attributes (area, diagonal), so a given rule can only be seen
  %% to override the default for inertia and deviation. J has a node whose
  %% deviation exceeds its parent's, so that the rules differ for it.
  J = uint8 ([0 10 11 11 11 11; 11 11 11 11 11 11; 40 11 11 11 11 30]);
  defaults = {"a", "min", I, [1 3 6]; "d", "min", I, [1 2 3]; "i", "sub", I, [0.1 0.2 0.4]; "s", "sub", J, [3 4]};
  for k = 1:rows (defaults)
    [attribute, rule, X, T] = defaults{k, :};
    expected = quiet_qorvel (X, attribute, T, 4, rule);
    f = check (f, isequal (qorvel (X, attribute, T), expected), ["default rule of " attribute]);
    printed = evalc ("q = qorvel (X, attribute, T, 4, '');");
    f = check (f, isequal (q, expected) && isempty (printed), ["empty rule '' for " attribute]);
    printed = evalc ("q = qorvel (X, attribute, T, [], []);");
    f = check (f, isequal (q, expected) && isempty (printed), ["empty rule [] for " attribute]);
    if (strcmp (rule, "sub"))
      printed = evalc ("q = qorvel (X, attribute, T, 4, 'min');");
      f = check (f, strcmp (printed, "Filtering Rule: min\n"), ["echo of a given rule for " attribute]);
      f = check (f, ! isequal (q, expected), ["given rule overrides the default for " attribute]);
    endif
  endfor

  %% Threshold conversions.
  never = qorvel (I, "a", 4294967295);
  always = qorvel (I, "a", 0);
  f = check (f, ! isequal (never, always), "fixture: area thresholds 0 and 2^32-1 differ");
  area_cases = {-1, 4294967295; 0.5, 0; -0.7, 0; NaN, 0; Inf, 0; -Inf, 0; 4294967296.7, 0;
                2.9, 2; -2.5, 4294967294; 4294967295.9, 4294967295; 2^32 + 5, 5; 1e19, 0; -1e19, 0};
  for k = 1:rows (area_cases)
    [given, meant] = area_cases{k, :};
    f = check (f, isequal (qorvel (I, "a", given), qorvel (I, "a", meant)),
           sprintf ("area threshold %.17g acts as %.17g", given, meant));
  endfor
  f = check (f, ! isequal (qorvel (I, "a", 2.9), qorvel (I, "a", 3)), "fixture: area thresholds 2 and 3 differ");

  f = check (f, isequal (qorvel (I, "d", NaN), qorvel (I, "d", Inf)), "diagonal NaN passes no node");
  f = check (f, ! isequal (qorvel (I, "d", NaN), qorvel (I, "d", 0)), "fixture: diagonal NaN differs from 0");
  f = check (f, isequal (qorvel (I, "d", -1), qorvel (I, "d", 0)), "diagonal -1 passes every node");
  f = check (f, ! isequal (qorvel (I, "d", 2.2), qorvel (I, "d", 2.3)), "diagonal thresholds are not rounded");

  for attribute = {"i", "s"}
    a = attribute{1};
    f = check (f, isequal (qorvel (I, a, 0.1), qorvel (I, a, double (single (0.1)))), [a ": 0.1 rounds to single"]);
    f = check (f, isequal (qorvel (I, a, 1e39), qorvel (I, a, Inf)), [a ": 1e39 becomes Inf"]);
    f = check (f, isequal (qorvel (I, a, -1e39), qorvel (I, a, -Inf)), [a ": -1e39 becomes -Inf"]);
    f = check (f, isequal (qorvel (I, a, NaN), qorvel (I, a, Inf)), [a ": NaN passes no node"]);
    f = check (f, ! isequal (qorvel (I, a, Inf), qorvel (I, a, -Inf)), [a ": fixture: Inf and -Inf differ"]);
  endfor

  %% Duplicate and unsorted thresholds keep their order; complex thresholds
  %% contribute their real parts.
  q = qorvel (I, "a", [5 3 5]);
  three = qorvel (I, "a", 3);
  five = qorvel (I, "a", 5);
  f = check (f, isequal (q(:, :, [1 2 3 5 6 7]), cat (3, five(:, :, 1), three(:, :, 1), five(:, :, 1),
                                                  five(:, :, 3), three(:, :, 3), five(:, :, 3))),
         "thresholds [5 3 5] in input order");
  f = check (f, isequal (qorvel (I, "a", [2+5i, 4-1i]), qorvel (I, "a", [2 4])), "complex thresholds");

  %% Connectivity.
  c4 = qorvel (I, "a", L, 4);
  c8 = qorvel (I, "a", L, 8);
  f = check (f, ! isequal (c4, c8), "fixture: 4- and 8-connectivity differ");
  conn_cases = {4.9, c4; 8.5, c8; 8.2, c8; -0.7, c4; 0.4, c4; 0, c4; [], c4; zeros(1, 0), c4; 8+3i, c8};
  for k = 1:rows (conn_cases)
    [given, expected] = conn_cases{k, :};
    f = check (f, isequal (qorvel (I, "a", L, given), expected), sprintf ("connectivity %s", mat2str (given)));
  endfor
  f = check (f, isequal (qorvel (I, "a", L), c4), "no connectivity gives 4");

  %% Shapes: row and column images, a 1xAxB threshold array.
  row = uint16 ([5 1 7 7 2 9 0 3 3 8]);
  for attribute = {"a", "d"}
    q_row = qorvel (row, attribute{1}, [2 4]);
    q_col = qorvel (row', attribute{1}, [2 4]);
    f = check (f, isequal (size (q_row), [1 10 5]) && isequal (size (q_col), [10 1 5]), ["1xN and Nx1 sizes, " attribute{1}]);
    f = check (f, isequal (q_row, permute (q_col, [2 1 3])), ["1xN and Nx1 profiles agree, " attribute{1}]);
  endfor
  T = [1 5 2 7 3 4];
  q = qorvel (I, "a", reshape (T, 1, 2, 3));
  f = check (f, isequal (size (q), [7 9 13]) && isequal (q, qorvel (I, "a", T)), "1x2x3 thresholds");

  %% The output reaches the host also when none is requested.
  clear ans;
  qorvel (I, "a", L);
  f = check (f, isequal (ans, c4), "output stored without a requested output");

  if (! isempty (f))
    printf ("%s\n", f{:});
    error ("%d output checks failed", numel (f));
  endif
  printf ("outputs: ok\n");
endfunction

% qorvel with a rule, without its echo.
function q = quiet_qorvel (varargin)
  evalc ("q = qorvel (varargin{:});");
endfunction

function failures = check (failures, ok, label)
  if (! ok)
    failures{end+1} = label;
  endif
endfunction
